// Folder identities and listings on POSIX systems.

#include "intake/FolderListing.h"

#include "files/PathUtils.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace tarvelo {

bool IdentityOf(const QString& path, FolderIdentity& identity)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    identity.volume = static_cast<unsigned long long>(st.st_dev);
    identity.index = static_cast<unsigned long long>(st.st_ino);
    return true;
}

class FolderListing::Platform {
public:
    explicit Platform(const QString& dirName) : dir_(::opendir(QFile::encodeName(dirName).constData())) {}
    ~Platform()
    {
        if (dir_)
            ::closedir(dir_);
    }
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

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
