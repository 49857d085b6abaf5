#pragma once
// The link check of the document's lines: the first href="..." of each line kept or re-pointed.

#include "files/DocumentEncoding.h"
#include "job/CheckModule.h"
#include "job/LinkCheck.h"
#include "job/LinkFix.h"

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace tarvelo {

struct BillJob;

// The look-ahead over the whole document starts just before its first web link is checked, so
// that the probes of all of them run side by side, and a document without web links pays nothing
// for it. When links are fixed, the fix of a line's link is found here too: made in a document
// being rewritten, told of after the check otherwise.
class DocumentLinkCheck : public CheckModule, private BeforeWebProbe {
public:
    // The text that makes a line's link the link check's concern.
    static constexpr QLatin1StringView kTrigger{"href=\""};

    DocumentLinkCheck(BillJob& job, const QString& fileName, DocumentEncoding encoding);
    ~DocumentLinkCheck() override;
    DocumentLinkCheck(const DocumentLinkCheck&) = delete;
    DocumentLinkCheck& operator=(const DocumentLinkCheck&) = delete;

    CheckNeeds Needs() const override;
    // The fix to make of the line's link: only while the document is still to be rewritten.
    std::optional<LinkFix> Edit(const QString& line) override;
    void OnLine(const QString& line) override;
    // A line written with its link fixed: the fix is logged in place of the link's finding, and
    // the fixed link is checked as any other.
    void OnEditedLine(const LinkFix& fix) override;

private:
    void WebLinkAhead() override;
    void CheckAsWritten(const QString& line);
    void LogFix(const QString& text, bool made, const LinkFix& fix);

    BillJob& job_;
    const QString fileName_;
    LinkFixer fixer_;
    bool lookedAhead_ = false;
};

} // namespace tarvelo
