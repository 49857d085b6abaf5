#pragma once
// The name that makes a file a bill document: exactly "gian.htm", letter case and all. A walk
// formats only files of that name; of several dropped or chosen items, only those files are
// formatted (a lone file is formatted whatever its name, which its caller decides).

#include <QString>

namespace tarvelo {

// Whether the last part of the path (the whole text when it has no separator) is "gian.htm".
bool IsBillDocumentName(const QString& path);

} // namespace tarvelo
