#pragma once
// The names of the local pages that documents link into with a fragment (AnchorNames.h), kept for
// the run so that a page linked from many documents is read once: each is kept with the identity
// of its file (FileIdentity.h) and read again only when the file is no longer that one (edited,
// replaced). The names kept take at most kBudgetBytes (their text and a share for each entry);
// the pages read longest ago make room for a new one, and a page whose names alone are more is
// answered but not kept.

#include "files/FileIdentity.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>

namespace tarvelo {

class PageAnchorCache {
public:
    static constexpr qsizetype kBudgetBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kEntryBytes = 48; // a name's share of the set beside its text

    // The names of the page; nullopt when it cannot be read (why: the reason) or holds more names
    // than maxNames or maxUnits UTF-16 units of them (why empty). Valid until the next call.
    const QSet<QString>* Names(const QString& fileName, qsizetype maxNames, qsizetype maxUnits, QString& why);

    // How many pages were read from disk (for tests).
    int pagesRead() const { return pagesRead_; }

private:
    struct Entry {
        FileIdentity identity;
        QSet<QString> names;
        qsizetype bytes = 0;
    };
    void MakeRoom(qsizetype bytes);

    QHash<QString, Entry> entries_;
    std::deque<QString> order_; // the kept pages, oldest first
    qsizetype bytes_ = 0;
    QSet<QString> unkept_; // the last page read that was not kept
    int pagesRead_ = 0;
};

} // namespace tarvelo
