// Placeholder until implemented.
#include "common/LineList.h"
#include <stdexcept>

namespace tarvelo {
// Throws std::logic_error before any file is touched, so nothing is written to disk.
void LineList::SaveToFile(const QString&, DocumentEncoding) const { throw std::logic_error("todo"); }
void LineList::LoadFromFile(const QString&) { throw std::logic_error("todo"); }
} // namespace tarvelo
