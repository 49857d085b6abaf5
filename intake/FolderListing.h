#pragma once
// What the folder walk asks of the system: a folder's identity, where a path really leads, and
// the entries a folder lists. Each platform has its own half (FolderListing_posix.cpp,
// FolderListing_win.cpp).

#include <QString>
#include <vector>

namespace tarvelo {

struct FolderIdentity {
    unsigned long long volume = 0;
    unsigned long long index = 0;
    bool operator==(const FolderIdentity&) const = default;
    bool operator<(const FolderIdentity& other) const
    {
        return volume != other.volume ? volume < other.volume : index < other.index;
    }
};

// False when the path's identity cannot be read (it does not exist, no access, ...).
bool IdentityOf(const QString& path, FolderIdentity& identity);

// The path with every link resolved, absolute and clean; empty when it cannot be resolved.
QString RealPath(const QString& path);

struct FolderEntry {
    QString name;
    bool isFolder = false; // a link to a folder counts as one
    bool isLink = false;   // a symbolic link (or, on Windows, a junction or other reparse point)
};

// What one folder lists. A folder that cannot be listed, or whose listing fails part way, is an
// outcome the walk reports and goes on from, so it comes back here rather than as an exception.
struct FolderListing {
    // "." and ".." left out, in the order the system lists them; after a failure part way, what
    // was listed before it.
    std::vector<FolderEntry> entries;
    // The system's error (errno; GetLastError on Windows), 0 when the listing is whole.
    int systemError = 0;
    bool whole() const { return systemError == 0; }
};

FolderListing ListFolder(const QString& dirName);

} // namespace tarvelo
