/*
 * Answers a page's anchor names from memory while its file's identity still matches, and otherwise
 * reads the page again. The map, the order queue and the byte count describe the same kept pages,
 * so they must change together.
 */
#include "job/PageAnchorCache.h"

#include "job/AnchorNames.h"

#include <algorithm>

namespace tarvelo {

const QSet<QString>* PageAnchorCache::Names(const QString& fileName, qsizetype maxNames, qsizetype maxUnits,
                                            QString& why)
{
    why.clear();
    // Taken before the read, so a page replaced during it is kept under the old identity and read
    // again next time.
    const std::optional<FileIdentity> identity = IdentityOfFile(fileName);
    if (const auto known = entries_.find(fileName); known != entries_.end()) {
        if (identity && known->identity == *identity)
            return &known->names;
        bytes_ -= known->bytes;
        entries_.erase(known);
        order_.erase(std::find(order_.begin(), order_.end(), fileName));
    }
    ++pagesRead_;
    std::optional<QSet<QString>> names = AnchorNamesOfPage(fileName, maxNames, maxUnits, why);
    if (!names)
        return nullptr;
    // A name of ten UTF-16 units counts 10 * 2 + 48 = 68 bytes.
    qsizetype bytes = 0;
    for (const QString& name : *names)
        bytes += name.size() * qsizetype(sizeof(QChar)) + kEntryBytes;
    if (!identity || bytes > kBudgetBytes) {
        unkept_ = *std::move(names);
        return &unkept_;
    }
    MakeRoom(bytes);
    Entry& entry = entries_[fileName];
    entry = Entry{*identity, *std::move(names), bytes};
    order_.push_back(fileName);
    bytes_ += bytes;
    return &entry.names;
}

void PageAnchorCache::MakeRoom(qsizetype bytes)
{
    // With nothing kept bytes_ is 0, and the caller has already held bytes to the budget.
    while (!order_.empty() && bytes_ + bytes > kBudgetBytes) {
        const auto oldest = entries_.find(order_.front());
        bytes_ -= oldest->bytes;
        entries_.erase(oldest);
        order_.pop_front();
    }
}

} // namespace tarvelo
