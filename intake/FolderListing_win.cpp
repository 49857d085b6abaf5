// Folder identities and listings on Windows.

#include "intake/FolderListing.h"

#include "files/PathUtils.h"

#include <windows.h>

namespace tarvelo {

bool IdentityOf(const QString& path, FolderIdentity& identity)
{
    // Access 0 is enough to query the identity, and the full sharing flags keep others' use of the
    // folder undisturbed. A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS. Links are
    // followed, so the identity is the target's.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (ok) {
        identity.volume = info.dwVolumeSerialNumber;
        // The two 32-bit halves make one index: high 1 and low 2 give 4294967298. The cast comes
        // before the shift because shifting a 32-bit value by 32 is undefined.
        identity.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    return ok;
}

QString RealPath(const QString& path)
{
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return QString();
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    // On success n leaves out the closing null; when the buffer is too small it is the size
    // needed, so n >= size means there is no usable path.
    if (n == 0 || n >= buffer.size())
        return QString();
    buffer.resize(n);
    // The UNC prefix is tested first because the shorter one matches it too. "\\?\UNC\srv\x" loses
    // 8 units and gains two backslashes, giving "\\srv\x"; "\\?\C:\x" loses 4, giving "C:\x".
    QString real = QString::fromStdWString(buffer);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the usual spelling.
    if (real.startsWith(QStringLiteral("\\\\?\\UNC\\")))
        real = QStringLiteral("\\\\") + real.mid(8);
    else if (real.startsWith(QStringLiteral("\\\\?\\")))
        real = real.mid(4);
    return real;
}

FolderListing ListFolder(const QString& dirName)
{
    FolderListing listing;
    const QString pattern = JoinPath(dirName, QStringLiteral("*.*"));
    WIN32_FIND_DATAW data{};
    HANDLE handle = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.utf16()), &data);
    if (handle == INVALID_HANDLE_VALUE) {
        listing.systemError = int(GetLastError());
        return listing;
    }
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        // continue in a do-while goes on to the condition, so the next entry is still fetched.
        if (name == u"." || name == u"..")
            continue;
        FolderEntry e;
        e.name = name;
        e.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        listing.entries.push_back(std::move(e));
    } while (FindNextFileW(handle, &data));
    // Read before FindClose, which may change the last error. ERROR_NO_MORE_FILES is the normal
    // end; with another code the entries gathered so far are still returned.
    const DWORD last = GetLastError();
    if (last != ERROR_NO_MORE_FILES)
        listing.systemError = int(last);
    FindClose(handle);
    return listing;
}

} // namespace tarvelo
