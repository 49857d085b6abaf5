// The system's errors on Windows: its own codes and descriptions.

#include "files/SystemErrors.h"

#include <QtGlobal>

namespace tarvelo {

int WindowsErrorCode(int systemError)
{
    return systemError;
}

QString SystemErrorDescription(int systemError)
{
    return TrimmedDescription(qt_error_string(systemError));
}

} // namespace tarvelo
