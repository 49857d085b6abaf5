#pragma once
// What the folder walk asks of the system: a folder's identity and the entries it lists. Each
// platform has its own half (FolderListing_posix.cpp, FolderListing_win.cpp).

#include <QString>
#include <memory>

namespace tarvelo {

struct FolderIdentity {
    unsigned long long volume = 0;
    unsigned long long index = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// False when the path's identity cannot be read (it does not exist, no access, ...).
bool IdentityOf(const QString& path, FolderIdentity& identity);

// The entries of one folder, in the order the file system hands them out ("." and ".." included).
class FolderListing {
public:
    explicit FolderListing(const QString& dirName);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool opened() const;
    // The next entry's name and whether it is a folder; a link to a folder counts as one.
    bool Next(const QString& dirName, QString& name, bool& isFolder);

private:
    class Platform;
    std::unique_ptr<Platform> d;
};

} // namespace tarvelo
