#pragma once
// A check of what a document holds: one class a check. It says what it needs of the document,
// receives those events while the document is read (in the order of its lines, as the rewrite
// writes them), and reports what it finds through the job's log (BillJob::Log, LogProblem), whose
// line facts give the JSON kind and fields and the window's tool tip.
//
// The checks of a document are made by MakeDocumentChecks (DocumentChecks.cpp): a new check is a
// new file with its class and one line there.

#include "job/LinkFix.h"
#include "job/MarkupReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace tarvelo {

// What a check needs to hear of.
struct CheckNeeds {
    // ASCII texts: a line that holds none of them is of no concern to the check's OnLine, so the
    // byte loop may copy it without decoding it. Empty: the check looks at no lines.
    std::vector<QByteArrayView> lineTriggers;
    // The tags the check wants (lower case; "*": every tag), through MarkupListener::Tag.
    std::vector<QByteArray> tags;
    // Besides those, every start tag that carries one of these attributes (lower case), whatever
    // its name: far cheaper than every tag for a check that looks at a few attributes of any tag.
    std::vector<QByteArray> attributes;
    // Whether it wants the text between tags, through MarkupListener::Text.
    bool text = false;
};

class CheckModule : public MarkupListener {
public:
    virtual CheckNeeds Needs() const = 0;

    // A line about to be kept or re-pointed: a span of it the check would have written otherwise
    // (LinkFix: the link's text replaced), or nullopt. Asked of the checks in their order; the
    // first answer is taken and the line is written with it.
    virtual std::optional<LinkFix> Edit(const QString& line)
    {
        (void)line;
        return std::nullopt;
    }
    // A line kept or re-pointed, after it was written (every such line, whatever its triggers).
    virtual void OnLine(const QString& line) { (void)line; }
    // A line written with this check's own edit in it, in place of OnLine.
    virtual void OnEditedLine(const LinkFix& edit) { OnLine(edit.line); }
    // The document's markup (as asked for in Needs).
    void Tag(const MarkupTag& tag) override { (void)tag; }
    // After the document's last line.
    virtual void OnEnd() {}
};

} // namespace tarvelo
