// Placeholder until implemented.
#include "links/LinkCheck.h"
#include <stdexcept>

namespace tarvelo {
void LinkCheck(const QString&, int, GianJob&) {}
} // namespace tarvelo
