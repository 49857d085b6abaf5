#include "files/FileExistsCache.h"

#include "files/PathUtils.h"

namespace tarvelo {

bool FileExistsCache::FileExists(const QString& fileName)
{
    const auto known = known_.constFind(fileName);
    if (known != known_.constEnd())
        return *known;
    const bool exists = tarvelo::FileExists(fileName);
    known_.insert(fileName, exists);
    return exists;
}

} // namespace tarvelo
