// Placeholder until implemented.
#include "common/IniFile.h"
#include <stdexcept>

namespace tarvelo {
// Throws std::logic_error on every call; the parameters are unnamed because nothing reads them.
QString IniFile::ReadString(const QString&, const QString&, const QString&) const { throw std::logic_error("todo"); }
void IniFile::WriteStrings(const QList<IniEntry>&) { throw std::logic_error("todo"); }
} // namespace tarvelo
