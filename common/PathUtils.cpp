#include "common/PathUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace tarvelo {

bool IsPathSeparator(QChar c)
{
#ifdef _WIN32
    return c == u'\\' || c == u':';
#else
    return c == u'/';
#endif
}

namespace {

// 0-based index of the last separator, or -1.
qsizetype LastSeparator(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        if (IsPathSeparator(fileName[i]))
            return i;
    }
    return -1;
}

// A name that the file system cannot be asked about: empty, or holding U+0000.
bool IsUnusableName(const QString& name)
{
    return name.isEmpty() || name.contains(QChar(u'\0'));
}

} // namespace

QString ExtractFilePath(const QString& fileName)
{
    return fileName.left(LastSeparator(fileName) + 1);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(LastSeparator(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'.')
            return fileName.mid(i);
        if (IsPathSeparator(c))
            break;
    }
    return QString();
}

#ifdef _WIN32

namespace {

// Failures to read a path's attributes that mean "there is nothing there".
bool IsNotFoundError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
        return true;
    default:
        return false;
    }
}

// Attributes of what a reparse point (a symbolic link or junction) leads to; false when the
// target cannot be opened. sharingViolation tells a target that exists but is locked.
bool TargetAttributes(const wchar_t* path, DWORD& attributes, bool& sharingViolation)
{
    sharingViolation = false;
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        sharingViolation = GetLastError() == ERROR_SHARING_VIOLATION;
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (ok)
        attributes = info.dwFileAttributes;
    return ok;
}

} // namespace

bool FileExists(const QString& fileName)
{
    if (IsUnusableName(fileName))
        return false;
    const auto* path = reinterpret_cast<const wchar_t*>(fileName.utf16());
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            bool locked = false;
            if (!TargetAttributes(path, attributes, locked))
                return locked;
        }
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    if (IsNotFoundError(GetLastError()))
        return false;
    // The attributes are out of reach (a locked file, no access): the folder's listing decides.
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path, &found);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FindClose(h);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const QString& directory)
{
    if (IsUnusableName(directory))
        return false;
    const auto* path = reinterpret_cast<const wchar_t*>(directory.utf16());
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return !IsNotFoundError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        bool locked = false;
        if (!TargetAttributes(path, attributes, locked))
            return false;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

#else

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
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st;
    if (stat(path.constData(), &st) == 0)
        return !S_ISDIR(st.st_mode);
    if (IsNotFoundError(errno))
        return false;
    return ListedAsNonFolder(path);
}

bool DirectoryExists(const QString& directory)
{
    if (IsUnusableName(directory))
        return false;
    const QByteArray path = QFile::encodeName(directory);
    struct stat st;
    if (stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Refused for any other reason (access denied, ...): the path is taken to be there.
    return !IsNotFoundError(errno);
}

#endif

} // namespace tarvelo
