// Folder identities and listings on Windows.

#include "intake/FolderListing.h"

#include "files/PathUtils.h"

#include <windows.h>

namespace tarvelo {

bool IdentityOf(const QString& path, FolderIdentity& identity)
{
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
        identity.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    return ok;
}

class FolderListing::Platform {
public:
    explicit Platform(const QString& dirName)
    {
        const QString pattern = JoinPath(dirName, QStringLiteral("*.*"));
        handle_ = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.utf16()), &data_);
        pending_ = handle_ != INVALID_HANDLE_VALUE;
    }
    ~Platform()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            FindClose(handle_);
    }
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }

    // The next entry's name and whether it carries the folder attribute (a link to a folder
    // carries it too).
    bool Next(const QString&, QString& name, bool& isFolder)
    {
        if (!pending_ && !FindNextFileW(handle_, &data_))
            return false;
        pending_ = false;
        name = QString::fromWCharArray(data_.cFileName);
        isFolder = (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return true;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data_{};
    bool pending_ = false;
};

FolderListing::FolderListing(const QString& dirName) : d(std::make_unique<Platform>(dirName))
{
}

FolderListing::~FolderListing() = default;

bool FolderListing::opened() const
{
    return d->opened();
}

bool FolderListing::Next(const QString& dirName, QString& name, bool& isFolder)
{
    return d->Next(dirName, name, isFolder);
}

} // namespace tarvelo
