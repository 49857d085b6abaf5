// Placeholder until implemented.
#include "intake/DropIntake.h"
#include <stdexcept>

namespace tarvelo {
void ReceiveDropFiles(JobHost&, const QStringList&) { throw std::logic_error("todo"); }
void DirectorySearch(JobHost&, const QString&) { throw std::logic_error("todo"); }
} // namespace tarvelo
