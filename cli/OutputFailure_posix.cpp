/*
 * Tells a closed pipe from other write failures by errno, which any later call may overwrite.
 */
#include "cli/OutputFailure.h"

#include <cerrno>

namespace tarvelo {

void ClearOutputFailure()
{
    errno = 0;
}

OutputFailure LastOutputFailure()
{
    const int error = errno;
    // With errno still 0 the error becomes EIO, so a reported failure never carries the code for
    // success.
    return OutputFailure{error == EPIPE, error != 0 ? error : EIO};
}

} // namespace tarvelo
