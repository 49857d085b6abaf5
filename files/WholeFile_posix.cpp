#include "files/WholeFile.h"

#include "files/PathUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelo {

bool ReadFailure::missing() const
{
    return kind == Kind::System && (systemError == ENOENT || systemError == ENOTDIR);
}

WholeFileRead ReadWholeFile(const QString& fileName, long long maxSize)
{
    // Without waiting: a pipe would otherwise hold the open until someone writes to it.
    const int fd = ::open(NativePath(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        // A missing folder on the way reads as "path not found", not as a missing file.
        struct stat folder {};
        if (error == ENOENT
            && (::stat(NativePath(QFileInfo(fileName).absolutePath()).constData(), &folder) != 0
                || !S_ISDIR(folder.st_mode)))
            error = ENOTDIR;
        return ReadFailure{ReadFailure::Kind::System, error};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return ReadFailure{ReadFailure::Kind::System, error};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadFailure{ReadFailure::Kind::NotRegularFile};
    }
    if (maxSize >= 0 && st.st_size > maxSize) {
        ::close(fd);
        return ReadFailure{ReadFailure::Kind::TooLarge};
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    // Up to the size it had when it was opened: a file that grows meanwhile cannot make us hold
    // more than that.
    long long left = st.st_size;
    char chunk[64 * 1024];
    for (;;) {
        if (left <= 0)
            break;
        const ssize_t got = ::read(fd, chunk, size_t(std::min<long long>(left, sizeof chunk)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return ReadFailure{ReadFailure::Kind::System, error};
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
        left -= got;
    }
    ::close(fd);
    return bytes;
}

} // namespace tarvelo
