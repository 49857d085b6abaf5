#pragma once
// The check of in-page anchors (group "references"): a link of an a or area tag whose fragment
// names no element of the page it leads to. "#name" is looked up among the names of the document
// itself (AnchorNames.h: the id of any element, the name of an a element, shown markup only);
// "page.htm#name" among those of an existing local HTML page (.htm or .html), read when the
// document has been read, once for the run (the host's PageAnchorCache). Links in markup no browser shows are not checked;
// web pages' fragments are not fetched. The link's target may come after it, so the findings are
// logged at the document's end: one red line per target (kind fragment_missing).
//
// Memory: the document's names and the links waiting for them are kept once each, at most
// kMaxEntries of them and kMaxUnits UTF-16 units in all; past either the document's anchors are
// not checked at all (one plain note), so no link is reported for want of a name no longer kept.
// A linked page is read whole; the run keeps the names of such pages within the cache's budget.

#include "files/DocumentEncoding.h"
#include "job/AnchorNames.h"
#include "job/CheckModule.h"

#include <QSet>
#include <QString>
#include <vector>

namespace tarvelo {

struct BillJob;

class AnchorCheck : public CheckModule {
public:
    static constexpr qsizetype kMaxEntries = 100'000;
    static constexpr qsizetype kMaxUnits = 4 * 1024 * 1024;

    // Asks the settings, as the document starts, whether the group is on: when it is off the
    // check asks for no markup and reports nothing.
    AnchorCheck(BillJob& job, const QString& fileName, DocumentEncoding encoding);

    CheckNeeds Needs() const override;
    void Tag(const MarkupTag& tag) override;
    void OnEnd() override;

private:
    // A link waiting for the document's end: as written (for the log), its fragment (character
    // references resolved), and the page it leads into (empty: the document itself).
    struct Waiting {
        QString link;
        QString fragment;
        QString page;
    };

    void TakeLink(const MarkupAttribute& href);
    // The local HTML page a link other than "#..." leads into, or empty when it leads elsewhere
    // (the web, a file that is no page or does not exist, a link the link check reports).
    QString LinkedPage(const QString& link) const;
    // Counts what is kept (entries names or links, units UTF-16 units of them); false (and the
    // check given up) once it is more than the bound.
    bool Kept(qsizetype entries, qsizetype units);

    BillJob& job_;
    const QString document_; // the document's own file, as a link resolves it
    const bool on_;
    const AttributeDecoder decode_;
    QSet<QString> names_;
    std::vector<Waiting> waiting_;
    QSet<QString> waitingKeys_; // page + "#" + fragment, for one line per target
    qsizetype entries_ = 0;
    qsizetype units_ = 0;
    bool givenUp_ = false;
};

} // namespace tarvelo
