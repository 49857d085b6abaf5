/*
 * Repeats write over the remaining bytes until none are left or a call fails.
 */
#include "files/WriteAll_posix.h"

#include <cerrno>
#include <unistd.h>

namespace tarvelo {

bool WriteAll(int fd, QByteArrayView bytes, int& error)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            // Interrupted before anything was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // A zero return sets no errno, and trying on might never end.
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace tarvelo
