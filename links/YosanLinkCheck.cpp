// Placeholder until implemented.
#include "links/YosanLinkCheck.h"
#include <stdexcept>

namespace tarvelo {
void YosanLinkCheck(GianJob&) {}
} // namespace tarvelo
