// Placeholder until implemented.
#include "format/FormatGian.h"
#include <stdexcept>

namespace tarvelo {
void FormatGian(JobHost&, const QString&, bool) { throw std::logic_error("todo"); }
} // namespace tarvelo
