// File identities on Windows: volume serial number, file index, size and last write time.

#include "files/FileIdentity.h"

#include "files/FileIdentityPlatform.h"

namespace tarvelo {

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    FileIdentity identity;
    identity.volume = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // a high half of 1 and a low half of 5 give 4294967301.
    identity.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32)
                                           | info.nFileSizeLow);
    identity.modified = static_cast<long long>(
        (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32)
        | info.ftLastWriteTime.dwLowDateTime);
    return identity;
}

std::optional<FileIdentity> IdentityOfFile(const QString& fileName)
{
    // An access of 0 asks for attributes only, and all sharing is allowed, so other users of the
    // file can go on reading, writing or deleting it. Without the backup flag a directory could
    // not be opened.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOfHandle(h);
    // Closed before the result is looked at, so a failed query leaks no handle.
    CloseHandle(h);
    return identity;
}

} // namespace tarvelo
