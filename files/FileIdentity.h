#pragma once
// What tells one state of a file from another: the file itself (device and inode; volume and
// file index on Windows), its size and its last modification time. A document is written back
// only while it still is what was read, so that an edit saved by someone else meanwhile, a
// deleted document or one swapped for a link is never overwritten.

#include <QString>
#include <optional>

namespace tarvelo {

struct FileIdentity {
    unsigned long long volume = 0;
    unsigned long long index = 0;
    long long size = 0;
    long long modified = 0; // nanoseconds on POSIX, 100-ns units on Windows
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names, links followed; nullopt when it cannot be read.
std::optional<FileIdentity> IdentityOfFile(const QString& fileName);

} // namespace tarvelo
