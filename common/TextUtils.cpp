// Placeholder until implemented.
#include "common/TextUtils.h"
#include <stdexcept>

namespace tarvelo {
// Like the functions below it, this throws std::logic_error whatever the arguments, so no caller
// gets a result back.
int Pos(QStringView, QStringView) { throw std::logic_error("todo"); }
int AnsiPos(QStringView, QStringView) { throw std::logic_error("todo"); }
QString Copy(const QString&, int, int) { throw std::logic_error("todo"); }
QString StringReplace(const QString&, const QString&, const QString&, ReplaceFlags) { throw std::logic_error("todo"); }
QString Format(const QString&, const std::vector<FormatArg>&) { throw std::logic_error("todo"); }
QString IntToStr(int) { throw std::logic_error("todo"); }
int StrToInt(const QString&) { throw std::logic_error("todo"); }
// The int argument is not returned as a fallback: even this call ends in std::logic_error.
int StrToIntDef(const QString&, int) { throw std::logic_error("todo"); }
} // namespace tarvelo
