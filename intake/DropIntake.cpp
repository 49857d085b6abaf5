// Drop intake: the items of one drop in order, and the recursive folder walk.
//
// The walk lists each folder in the order the file system hands out its entries (nothing is
// sorted, hidden entries included) and goes depth first. Links to folders are followed, but a
// folder that is already being walked further up is never entered again, so a link that leads
// back into the tree cannot make the walk loop. Folders are told apart by identity (device and
// inode; volume and file index on Windows), not by their path text.

#include "intake/DropIntake.h"

#include "common/PathUtils.h"
#include "common/WebProbe.h"
#include "format/FormatGian.h"
#include "format/GianJob.h"

#include <QFile>
#include <exception>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace tarvelo {

namespace {

struct FolderIdentity {
    unsigned long long volume = 0;
    unsigned long long index = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// The folders being walked, from the dropped one down to the current one.
using WalkAncestry = std::vector<FolderIdentity>;

QString JoinPath(const QString& dirName, const QString& name)
{
    // A dropped root ("/" or "C:\") already ends with its separator.
    if (!dirName.isEmpty() && IsPathSeparator(dirName.back()))
        return dirName + name;
    return dirName + PathDelim + name;
}

#ifdef _WIN32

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

class FolderListing {
public:
    explicit FolderListing(const QString& dirName)
    {
        const QString pattern = JoinPath(dirName, QStringLiteral("*.*"));
        handle_ = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.utf16()), &data_);
        pending_ = handle_ != INVALID_HANDLE_VALUE;
    }
    ~FolderListing()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            FindClose(handle_);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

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

#else

bool IdentityOf(const QString& path, FolderIdentity& identity)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    identity.volume = static_cast<unsigned long long>(st.st_dev);
    identity.index = static_cast<unsigned long long>(st.st_ino);
    return true;
}

class FolderListing {
public:
    explicit FolderListing(const QString& dirName) : dir_(::opendir(QFile::encodeName(dirName).constData()))
    {
    }
    ~FolderListing()
    {
        if (dir_)
            ::closedir(dir_);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool opened() const { return dir_ != nullptr; }

    // The next entry's name and whether it is a folder, links followed (a link to a folder is
    // walked like the folder itself).
    bool Next(const QString& dirName, QString& name, bool& isFolder)
    {
        const dirent* entry = ::readdir(dir_);
        if (!entry)
            return false;
        name = QFile::decodeName(entry->d_name);
        switch (entry->d_type) {
        case DT_DIR:
            isFolder = true;
            break;
        case DT_REG:
            isFolder = false;
            break;
        default: { // a link, or a file system that does not tell the type
            struct stat st;
            isFolder = ::stat(QFile::encodeName(JoinPath(dirName, name)).constData(), &st) == 0
                && S_ISDIR(st.st_mode);
            break;
        }
        }
        return true;
    }

private:
    DIR* dir_;
};

#endif

void Walk(JobHost& host, const QString& dirName, WalkAncestry& ancestry)
{
    FolderIdentity identity;
    if (!IdentityOf(dirName, identity))
        return;
    for (const FolderIdentity& above : ancestry) {
        if (above == identity)
            return; // a link back into the folders being walked
    }
    ancestry.push_back(identity);

    // Any error of this level (listing, a path, a job that lets an error out) ends the walk of
    // this folder without a trace; the level above goes on with its next entry.
    try {
        FolderListing listing(dirName);
        if (listing.opened()) {
            QString name;
            bool isFolder = false;
            while (listing.Next(dirName, name, isFolder)) {
                if (name == u"." || name == u"..")
                    continue;
                const QString path = JoinPath(dirName, name);
                if (isFolder)
                    Walk(host, path, ancestry);
                else
                    FormatGian(host, path, false);
            }
        }
    } catch (const std::exception&) {
    }

    ancestry.pop_back();
}

} // namespace

// A drop (and a walk started on its own) is one scope in which web verdicts may be reused.
void ReceiveDropFiles(JobHost& host, const QStringList& paths)
{
    const DropScope scope(host.Probe());
    const bool lone = paths.size() == 1;
    for (const QString& fileName : paths) {
        if (DirectoryExists(fileName))
            DirectorySearch(host, fileName);
        else
            FormatGian(host, fileName, lone);
    }
}

void DirectorySearch(JobHost& host, const QString& dirName)
{
    const DropScope scope(host.Probe());
    WalkAncestry ancestry;
    Walk(host, dirName, ancestry);
}

} // namespace tarvelo
