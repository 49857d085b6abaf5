// Placeholder until implemented.
#include "common/UrlDecode.h"
#include <stdexcept>

namespace tarvelo {
QString DecodeLink(const QString&) { throw std::logic_error("todo"); }
} // namespace tarvelo
