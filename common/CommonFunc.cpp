// Placeholder until implemented.
#include "common/CommonFunc.h"
#include <stdexcept>

namespace tarvelo {
QString ExtractFileNameOnly(const QString&) { throw std::logic_error("todo"); }
int DecodeNedan(const QString&) { throw std::logic_error("todo"); }
int SearchPos(const QString&, const QString&, int) { throw std::logic_error("todo"); }
} // namespace tarvelo
