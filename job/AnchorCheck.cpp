/*
 * Gathers the names a document offers and the links with a fragment while its tags are read, then
 * decides at the end which links reach nothing. Tag feeds both collections, and TakeLink drops
 * links that need no name or lead to no local page. Both collections count against one shared
 * budget in Kept; once it is exceeded, everything is dropped and the later calls return at once.
 * OnEnd looks up links into the document itself in the collected names, and the others in the
 * host's page cache.
 */
#include "job/AnchorCheck.h"

#include "files/PathUtils.h"
#include "job/BillJob.h"
#include "job/Messages.h"
#include "text/Errors.h"
#include "text/UrlDecode.h"
#include "web/LinkText.h"

#include <QSet>

namespace tarvelo {

namespace {

QString NativeSeparators(QString path)
{
    if (kPathSeparator != u'/')
        path.replace(u'/', kPathSeparator);
    return path;
}

bool IsHtmlPage(const QString& fileName)
{
    const QString extension = ExtensionPart(fileName);
    return extension.compare(QLatin1StringView(".htm"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1StringView(".html"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The document's path goes through the same separator and dot-segment steps as the path in
// LinkedPage. The two are compared as plain text, so a change to one must be made to the other.
AnchorCheck::AnchorCheck(BillJob& job, const QString& fileName, DocumentEncoding encoding)
    : job_(job)
    , document_(
          WithoutDotSegments(NativeSeparators(job.document.folder + FileNamePart(fileName)), kPathSeparator))
    , on_(job.host.Settings().CheckGroupOn(CheckGroup::References))
    , decode_(MakeAttributeDecoder(IsUtf8(encoding)))
{
}

CheckNeeds AnchorCheck::Needs() const
{
    CheckNeeds needs;
    if (on_)
        needs.attributes = {"id", "name", "href"}; // an id on any element names it
    return needs;
}

void AnchorCheck::Tag(const MarkupTag& tag)
{
    if (givenUp_ || tag.end || tag.hidden)
        return;
    const qsizetype before = names_.size();
    AddAnchorNames(tag, decode_, names_);
    // A name already in the set costs nothing. When the set grew, the raw lengths of both
    // attributes are counted, even if only one was new: an a tag with id and name both "abc" adds
    // one entry and 6 units.
    if (names_.size() != before) {
        qsizetype units = 0;
        for (const char* attribute : {"id", "name"}) {
            if (const MarkupAttribute* found = tag.Find(attribute))
                units += found->value.size();
        }
        if (!Kept(names_.size() - before, units))
            return;
    }
    if (tag.name == "a" || tag.name == "area") {
        // Most links have no fragment, and no character reference writes a "#" without one.
        if (const MarkupAttribute* href = tag.Find("href"); href && href->value.contains('#'))
            TakeLink(*href);
    }
}

void AnchorCheck::TakeLink(const MarkupAttribute& href)
{
    // As written (the log names it so), then as a browser reads the attribute.
    QString written = decode_(href.value);
    const QString link = LinkInAttribute(written);
    std::optional<QString> fragment = LinkFragment(link);
    if (!fragment || FragmentNeedsNoName(*fragment))
        return;
    QString page;
    if (!link.startsWith(u'#')) {
        page = LinkedPage(link);
        if (page.isEmpty())
            return;
        // A link that spells out the document's own file is treated like a bare fragment: within
        // gian.htm, "gian.htm#a" and "#a" both get the key "#a" and give one finding.
        if (page == document_)
            page.clear();
    }
    QString key = page + u'#' + *fragment;
    // The first link to a target is the one kept and shown in the log. Fragments are compared
    // undecoded here, so "#a" and "#%61" wait separately.
    if (waitingKeys_.contains(key))
        return;
    // The sizes are counted before the strings are moved from below. If the budget is exceeded,
    // the containers have just been emptied and nothing more may be added.
    if (!Kept(1, key.size() + written.size() + fragment->size() + page.size()))
        return;
    waitingKeys_.insert(std::move(key));
    waiting_.push_back({std::move(written), *std::move(fragment), std::move(page)});
}

QString AnchorCheck::LinkedPage(const QString& link) const
{
    if (IsWebLink(link) || HasOtherUrlScheme(link) || IsLocalDiskLink(link))
        return QString();
    QString path;
    try {
        path = DecodeLink(LocalLinkPath(link));
    } catch (const Exception&) {
        return QString(); // the link check reports a link it cannot decode
    }
    if (path.isEmpty() || path.startsWith(u'/') || !IsHtmlPage(path))
        return QString();
    QString page = WithoutDotSegments(NativeSeparators(job_.document.folder + path), kPathSeparator);
    // The document itself is accepted without asking the existence cache.
    if (page != document_ && !job_.caches.existence.FileExists(page))
        return QString(); // a missing page is the link check's finding
    return page;
}

// The totals only grow, and the bounds are inclusive: entry 100,000 is still kept, entry 100,001
// ends the check. givenUp_ stops Tag and OnEnd from then on, so the note is logged once.
bool AnchorCheck::Kept(qsizetype entries, qsizetype units)
{
    entries_ += entries;
    units_ += units;
    if (entries_ <= kMaxEntries && units_ <= kMaxUnits)
        return true;
    givenUp_ = true;
    names_ = {};
    waiting_ = {};
    waitingKeys_ = {};
    job_.Log(messages::TooManyAnchors(int(kMaxEntries)), LogKind::Note);
    return false;
}

void AnchorCheck::OnEnd()
{
    if (givenUp_ || waiting_.empty())
        return;
    // Each page linked into is asked of the run's cache once, and its links decided together.
    std::vector<bool> missing(waiting_.size(), false);
    QSet<QString> pagesDone;
    for (size_t i = 0; i < waiting_.size(); ++i) {
        const QString& page = waiting_[i].page;
        if (page.isEmpty()) {
            missing[i] = !FragmentReaches(waiting_[i].fragment, names_);
            continue;
        }
        if (pagesDone.contains(page))
            continue;
        pagesDone.insert(page);
        QString why;
        // Null means the names are unknown: why holds the reason, or is empty when the page has
        // too many names. The page's links then stay unmarked, and since it is already in
        // pagesDone the note appears once.
        const QSet<QString>* names = job_.host.pageAnchors.Names(page, kMaxEntries, kMaxUnits, why);
        if (!names) {
            job_.Log(messages::AnchorsUnknown(DisplayPath(page),
                                              why.isEmpty() ? messages::TooManyPageAnchors(int(kMaxEntries)) : why),
                     LogKind::Note);
            continue;
        }
        // Starting at i is enough, because an earlier link to this page would have put it in
        // pagesDone.
        for (size_t j = i; j < waiting_.size(); ++j) {
            if (waiting_[j].page == page)
                missing[j] = !FragmentReaches(waiting_[j].fragment, *names);
        }
    }
    // A second pass logs the findings in the order the links were met, not grouped by page; notes
    // about unreadable pages come before them.
    for (size_t i = 0; i < waiting_.size(); ++i) {
        if (!missing[i])
            continue;
        const Waiting& link = waiting_[i];
        LogFacts facts;
        facts.kind = LogKind::FragmentMissing;
        facts.link = link.link;
        facts.fragment = DecodedFragment(link.fragment);
        if (!link.page.isEmpty())
            facts.target = DisplayPath(link.page);
        job_.LogProblem(link.page.isEmpty() ? messages::FragmentMissing(link.link)
                                            : messages::PageFragmentMissing(link.link),
                        facts);
    }
    waiting_ = {};
    names_ = {};
}

} // namespace tarvelo
