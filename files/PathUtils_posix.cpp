// FileExists and DirectoryExists on POSIX systems.

#include "files/PathUtils.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace tarvelo {

namespace {

// Failures of stat() that mean "there is nothing there" (or "that is no name at all").
bool IsNotFoundError(int error)
{
    switch (error) {
    case ENOENT:       // not found, or a dangling link
    case ENOTDIR:      // a part of the folder path is not a folder
    case ENAMETOOLONG: // bad path name
    case ELOOP:        // a link whose target cannot be reached
    case EINVAL:       // invalid name
    case ENXIO:        // device not ready
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return true;
    default:
        return false;
    }
}

// The name is listed in its folder and that entry is not a folder. Used when stat() is refused
// (a folder on the way that may be listed but not searched).
bool ListedAsNonFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        return false;
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return false;
    bool listed = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, name.constData()) == 0) {
            listed = entry->d_type != DT_DIR;
            break;
        }
    }
    closedir(dir);
    return listed;
}

} // namespace

bool FileExists(const QString& fileName)
{
    if (IsUnusableName(fileName))
        return false;
    const QByteArray path = NativePath(fileName);
    struct stat st;
    if (stat(path.constData(), &st) == 0)
        return !S_ISDIR(st.st_mode);
    if (IsNotFoundError(errno))
        return false;
    return ListedAsNonFolder(path);
}

bool IsSpecialFile(const QString& fileName)
{
    if (IsUnusableName(fileName))
        return false;
    struct stat st;
    return stat(NativePath(fileName).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const QString& directory)
{
    if (IsUnusableName(directory))
        return false;
    const QByteArray path = NativePath(directory);
    struct stat st;
    if (stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Refused for any other reason (access denied, ...): the path is taken to be there.
    return !IsNotFoundError(errno);
}

} // namespace tarvelo
