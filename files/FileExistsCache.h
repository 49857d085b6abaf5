#pragma once
// FileExists for callers that test the same few paths again and again (a document's links point
// at a handful of files tens of thousands of times): each path is asked of the system once, and
// the answer is kept until Clear (or until the cache is full). The owner clears it whenever files may have changed meanwhile.

#include <QHash>
#include <QString>

namespace tarvelo {

class FileExistsCache {
public:
    // What FileExists(fileName) answers, asked of the system the first time only.
    bool FileExists(const QString& fileName);
    void Clear()
    {
        known_.clear();
        ++generation_;
    }
    // Counts the clears, from 1: an answer kept elsewhere with the generation it was found in
    // holds while the generation stays the same.
    quint64 generation() const { return generation_; }

    // How many answers are kept at the most; a full cache is cleared (a new generation).
    static constexpr qsizetype kMostKept = 4096;

private:
    QHash<QString, bool> known_;
    quint64 generation_ = 1;
};

} // namespace tarvelo
