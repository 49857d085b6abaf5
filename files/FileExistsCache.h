#pragma once
// FileExists for callers that test the same few paths again and again (a document's links point
// at a handful of files tens of thousands of times): each path is asked of the system once, and
// the answer is kept until Clear. The owner clears it whenever files may have changed meanwhile.

#include <QHash>
#include <QString>

namespace tarvelo {

class FileExistsCache {
public:
    // What FileExists(fileName) answers, asked of the system the first time only.
    bool FileExists(const QString& fileName);
    void Clear() { known_.clear(); }

private:
    QHash<QString, bool> known_;
};

} // namespace tarvelo
