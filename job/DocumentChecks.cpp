/*
 * Gathers the checks of one document and passes them what the read loops deliver. The constructor
 * asks each check once for its needs, merges them into one trigger list and at most one markup
 * reader, and registers with the router the checks that want markup. For a line, Edit comes first;
 * when it returns a fix, OnEditedLine must follow with it, otherwise OnLine. End closes the markup
 * before the checks are told of the end.
 */
#include "job/DocumentChecks.h"

#include "job/AnchorCheck.h"
#include "job/BillJob.h"
#include "job/DocumentLinks.h"

#include <algorithm>

namespace tarvelo {

namespace {

// The checks of a document, in the order they hear of each line. One line a check.
std::vector<std::unique_ptr<CheckModule>> MakeDocumentChecks(BillJob& job, const QString& fileName,
                                                             DocumentEncoding encoding)
{
    std::vector<std::unique_ptr<CheckModule>> checks;
    // The order counts: the link check is asked for an edit first, and the first edit offered
    // wins.
    checks.push_back(std::make_unique<DocumentLinkCheck>(job, fileName, encoding));
    checks.push_back(std::make_unique<AnchorCheck>(job, fileName, encoding));
    return checks;
}

bool Wants(const std::vector<QByteArray>& wanted, QByteArrayView name)
{
    return std::any_of(wanted.begin(), wanted.end(),
                       [name](const QByteArray& tag) { return tag == "*" || tag == name; });
}

// End tags are passed over, so a check that asks by attribute hears of start tags only.
bool Carries(const std::vector<QByteArray>& attributes, const MarkupTag& tag)
{
    return !tag.end && std::any_of(attributes.begin(), attributes.end(), [&tag](const QByteArray& attribute) {
        return tag.Find(attribute) != nullptr;
    });
}

} // namespace

// Hands the markup's events to the checks that asked for them.
class DocumentChecks::MarkupRouter : public MarkupListener {
public:
    struct Listener {
        CheckModule* check;
        CheckNeeds needs;
    };
    std::vector<Listener> listeners;

    void Tag(const MarkupTag& tag) override
    {
        for (const Listener& l : listeners) {
            // One test joined by "or", so a tag wanted both by name and by attribute reaches the
            // check once.
            if (Wants(l.needs.tags, tag.name) || Carries(l.needs.attributes, tag))
                l.check->Tag(tag);
        }
    }
    void Text(QByteArrayView text, int line, bool hidden) override
    {
        for (const Listener& l : listeners) {
            if (l.needs.text)
                l.check->Text(text, line, hidden);
        }
    }
};

DocumentChecks::DocumentChecks(BillJob& job, const QString& fileName, DocumentEncoding encoding,
                               std::vector<std::unique_ptr<CheckModule>> moreChecks)
    : checks_(MakeDocumentChecks(job, fileName, encoding))
    , router_(std::make_unique<MarkupRouter>())
{
    // Appended before the needs are gathered below, so that these checks' triggers, tags and
    // attributes count too.
    for (std::unique_ptr<CheckModule>& check : moreChecks)
        checks_.push_back(std::move(check));
    std::vector<QByteArray> tags;
    std::vector<QByteArray> attributes;
    bool text = false;
    for (const std::unique_ptr<CheckModule>& check : checks_) {
        CheckNeeds needs = check->Needs();
        // The views are copied, not their bytes: the text behind a trigger must outlive this
        // object.
        triggers_.insert(triggers_.end(), needs.lineTriggers.begin(), needs.lineTriggers.end());
        tags.insert(tags.end(), needs.tags.begin(), needs.tags.end());
        attributes.insert(attributes.end(), needs.attributes.begin(), needs.attributes.end());
        text = text || needs.text;
        // The needs are moved away only here, after the merged lists have taken their copies. The
        // router keeps a bare pointer, which stays valid because checks_ owns the check and is not
        // changed after construction.
        if (!needs.tags.empty() || !needs.attributes.empty() || needs.text)
            router_->listeners.push_back({check.get(), std::move(needs)});
    }
    // The reader keeps to the union of all needs, and the router sorts out who gets what. Without
    // any such need there is no reader, and ReadsMarkup says false.
    if (!tags.empty() || !attributes.empty() || text)
        markup_ = std::make_unique<MarkupReader>(*router_, std::move(tags), text, std::move(attributes));
}

// Defined here because MarkupRouter must be a complete type where its unique_ptr is destroyed.
DocumentChecks::~DocumentChecks() = default;

std::optional<LinkFix> DocumentChecks::Edit(const QString& line)
{
    // Forgets the editor of an earlier line, so that no check is credited with an edit it did not
    // make.
    editor_ = nullptr;
    for (const std::unique_ptr<CheckModule>& check : checks_) {
        if (std::optional<LinkFix> edit = check->Edit(line)) {
            editor_ = check.get();
            return edit;
        }
    }
    return std::nullopt;
}

void DocumentChecks::OnLine(const QString& line)
{
    for (const std::unique_ptr<CheckModule>& check : checks_)
        check->OnLine(line);
}

void DocumentChecks::OnEditedLine(const LinkFix& edit)
{
    // The editing check hears of its own edit; the others get the line with the edit in it, as if
    // it had been read so.
    for (const std::unique_ptr<CheckModule>& check : checks_) {
        if (check.get() == editor_)
            check->OnEditedLine(edit);
        else
            check->OnLine(edit.line);
    }
    editor_ = nullptr;
}

void DocumentChecks::MarkupLine(QByteArrayView bytes, int number)
{
    if (markup_)
        markup_->Line(bytes, number);
}

int DocumentChecks::MarkupLines(QByteArrayView bytes, int firstNumber)
{
    // Without a reader the lines are not counted either: the result is 0 whatever the bytes hold.
    return markup_ ? markup_->Lines(bytes, firstNumber) : 0;
}

void DocumentChecks::End()
{
    // Ending the reader may still bring out tags or text, which the checks must hear before OnEnd.
    if (markup_)
        markup_->End();
    for (const std::unique_ptr<CheckModule>& check : checks_)
        check->OnEnd();
}

} // namespace tarvelo
