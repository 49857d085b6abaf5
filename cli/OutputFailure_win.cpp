#include "cli/OutputFailure.h"

#include <cerrno>
#include <cstdlib>
#include <windows.h>

namespace tarvelo {

void ClearOutputFailure()
{
    errno = 0;
    _doserrno = 0;
}

// The C library keeps the system's own code of a failed write in _doserrno; a pipe whose reader
// is gone fails with ERROR_NO_DATA (or ERROR_BROKEN_PIPE, or under Wine ERROR_PIPE_NOT_CONNECTED).
OutputFailure LastOutputFailure()
{
    const unsigned long code = _doserrno;
    const bool gone = code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED
        || errno == EPIPE;
    return OutputFailure{gone, code != 0 ? int(code) : int(ERROR_IO_DEVICE)};
}

} // namespace tarvelo
