// The document reader's system calls on POSIX systems.

#include "files/DocumentLineReaderPlatform.h"

#include "files/SystemErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {

using document_reader::kBufferSize;
using document_reader::RaiseIoError;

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
        const ssize_t got = ::read(fd, buffer.get() + keep, size_t(kBufferSize - keep));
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
        return true;
    }
}

void DocumentLineReader::Impl::OpenFile(const QString& fileName)
{
    const QByteArray native = QFile::encodeName(fileName);
    fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int code = LastError();
        if (errno == ENOENT) {
            // A missing folder on the way is a bad path (3), not a missing file (2).
            const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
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
