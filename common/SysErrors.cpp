// Placeholder until implemented.
#include "common/SysErrors.h"
#include <stdexcept>

namespace tarvelo {
int WindowsErrorCode(int) { throw std::logic_error("todo"); }
QString SystemErrorDescription(int) { throw std::logic_error("todo"); }
} // namespace tarvelo
