#include "files/FileExistsCache.h"

#include "files/PathUtils.h"

namespace tarvelo {

bool FileExistsCache::FileExists(const QString& fileName)
{
    const auto known = known_.constFind(fileName);
    if (known != known_.constEnd())
        return *known;
    const bool exists = tarvelo::FileExists(fileName);
    // A document of a million distinct targets would otherwise keep a million answers: the
    // answers start again once the cache is full, which costs one more question of the system.
    if (known_.size() >= kMostKept)
        Clear();
    known_.insert(fileName, exists);
    return exists;
}

} // namespace tarvelo
