// Folder identities and listings on POSIX systems.

#include "intake/FolderListing.h"

#include "files/PathUtils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace tarvelo {

// stat follows links, so a link and the folder it leads to give the same device and inode; this is
// how the walk recognises a folder it reaches a second time.
bool IdentityOf(const QString& path, FolderIdentity& identity)
{
    struct stat st;
    if (::stat(NativePath(path).constData(), &st) != 0)
        return false;
    identity.volume = static_cast<unsigned long long>(st.st_dev);
    identity.index = static_cast<unsigned long long>(st.st_ino);
    return true;
}

QString RealPath(const QString& path)
{
    // With a null buffer realpath allocates the result itself, so it is freed below once the text
    // has been made from it.
    char* resolved = ::realpath(NativePath(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString real = PathFromNative(resolved);
    std::free(resolved);
    return real;
}

FolderListing ListFolder(const QString& dirName)
{
    FolderListing listing;
    DIR* dir = ::opendir(NativePath(dirName).constData());
    if (!dir) {
        listing.systemError = errno;
        return listing;
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Without this reset an older error would make a complete listing look broken.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            listing.systemError = errno;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        FolderEntry e;
        e.name = PathFromNative(name); // every byte kept, valid UTF-8 or not
        switch (entry->d_type) {
        case DT_DIR:
            e.isFolder = true;
            break;
        case DT_REG:
            break;
        // stat looks through the link and lstat at the link itself, so a link to a folder sets
        // both flags. A link that leads nowhere fails stat and stays a non-folder link.
        default: { // a link, or a file system that does not tell the type
            const QByteArray path = NativePath(JoinPath(dirName, e.name));
            struct stat st;
            e.isFolder = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
            e.isLink = ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
            break;
        }
        }
        listing.entries.push_back(std::move(e));
    }
    ::closedir(dir);
    return listing;
}

} // namespace tarvelo
