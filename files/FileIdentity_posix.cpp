// File identities on POSIX systems: device, inode, size and modification time.

#include "files/FileIdentity.h"

#include "files/FileIdentityPlatform.h"
#include "files/PathUtils.h"

#include <sys/stat.h>

namespace tarvelo {

FileIdentity IdentityFromStat(const struct stat& st)
{
    FileIdentity identity;
    identity.volume = static_cast<unsigned long long>(st.st_dev);
    identity.index = static_cast<unsigned long long>(st.st_ino);
    identity.size = static_cast<long long>(st.st_size);
    // The nanoseconds tell apart two writes within one second: 2 s and 5 ns give 2000000005.
    identity.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return identity;
}

std::optional<FileIdentity> IdentityOfFile(const QString& fileName)
{
    struct stat st {};
    // stat, unlike lstat, follows a link, so a link gives its target's identity; a missing file or
    // a link to nothing gives nullopt.
    if (::stat(NativePath(fileName).constData(), &st) != 0)
        return std::nullopt;
    return IdentityFromStat(st);
}

} // namespace tarvelo
