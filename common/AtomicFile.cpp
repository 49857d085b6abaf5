// Placeholder until implemented.
#include "common/AtomicFile.h"
#include <stdexcept>

namespace tarvelo {
std::optional<AtomicWriteError> ReplaceFileContent(const QString&, QByteArrayView) { throw std::logic_error("todo"); }
} // namespace tarvelo
