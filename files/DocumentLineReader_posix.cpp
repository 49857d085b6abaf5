// The document reader's system calls on POSIX systems.

#include "files/DocumentLineReaderPlatform.h"

#include "files/FileIdentityPlatform.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {

using document_reader::kBufferSize;
using document_reader::RaiseIoError;
using document_reader::RaiseNotRegular;

int DocumentLineReader::Impl::LastError()
{
    return WindowsErrorCode(errno);
}

void DocumentLineReader::Impl::CloseHandle() noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool DocumentLineReader::Impl::Fill(qsizetype keep)
{
    if (atEof)
        return false;
    for (;;) {
        if (left == 0) {
            atEof = true; // the size the file had when it was opened
            return false;
        }
        size_t room = size_t(kBufferSize - keep);
        if (left > 0 && (long long)room > left)
            room = size_t(left);
        const ssize_t got = ::read(fd, buffer.get() + keep, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EPIPE)
                RaiseIoError(LastError(), path);
        }
        if (got <= 0) {
            atEof = true;
            return false;
        }
        pos = 0;
        len = keep + got;
        if (left > 0)
            left -= got;
        return true;
    }
}

void DocumentLineReader::Impl::OpenFile(const QString& fileName)
{
    const QByteArray native = NativePath(fileName);
    // Without waiting: a pipe would otherwise hold the open until someone writes to it.
    fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int code = LastError();
        if (errno == ENOENT) {
            // A missing folder on the way is a bad path (3), not a missing file (2).
            const QByteArray folder = NativePath(QFileInfo(fileName).absolutePath());
            struct stat st {};
            if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                code = 3;
        }
        RaiseIoError(code, fileName);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? 5 : LastError();
        CloseHandle();
        RaiseIoError(code, fileName);
    }
    if (!S_ISREG(st.st_mode)) {
        CloseHandle();
        RaiseNotRegular(fileName);
    }
    // Reads of a regular file never wait; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    identity = IdentityFromStat(st);
    left = st.st_size;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

bool DocumentLineReader::Impl::CloseFile()
{
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
}

} // namespace tarvelo
