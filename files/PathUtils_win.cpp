// FileExists and DirectoryExists on Windows.

#include "files/PathUtils.h"

#include <windows.h>

namespace tarvelo {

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

bool IsSpecialFile(const QString& fileName)
{
    if (IsUnusableName(fileName))
        return false;
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(fileName.utf16()));
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DEVICE) != 0;
    // Device names (NUL, CON, COM1, ...) have no attributes of their own: ask what they are.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type != FILE_TYPE_DISK;
}

} // namespace tarvelo
