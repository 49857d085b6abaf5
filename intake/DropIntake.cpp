// Drop intake: the items of one drop in order, and the recursive folder walk.
//
// The walk goes depth first through each folder's entries in name order: ordinal, ignoring
// case, as the Windows file system lists them (each UTF-16 unit compared in upper case), so two
// runs over the same tree give the same log in the same order on any system. Hidden entries are
// included. A folder's entries are read whole before any of them is handled, so a deep tree never
// holds more than one folder open.
//
// Each real folder is walked at most once per drop, told apart by identity (device and inode;
// volume and file index on Windows), not by its path text: a folder reached again through a
// link, above or beside, is passed over. A link met during the walk is followed only when its
// target lies inside one of the drop's own items; a link to "/" or to another tree is not. The
// same holds for a document that is a link (on Windows any reparse point): one leading out of the
// drop, or nowhere, is named in red and neither read nor written, since its rewrite would land on
// a file the user never dropped. The items dropped themselves are handled wherever they lead.
//
// A folder that cannot be listed is reported in red, with the system's reason, and the walk
// goes on with the next entry of the folder above. An error that a job lets out during the walk
// is reported the same way, in red naming the folder it came from, and the walk goes on with the
// next entry.

#include "intake/DropIntake.h"

#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "intake/FolderListing.h"
#include "job/BillDocumentName.h"
#include "job/BillJob.h"
#include "job/FormatBillDocument.h"
#include "job/Messages.h"
#include "job/RunLog.h"
#include "job/WebReach.h"
#include "text/Errors.h"
#include "web/WebProbe.h"

#include <algorithm>
#include <exception>
#include <set>
#include <vector>

namespace tarvelo {

namespace {

// What one drop's walks share.
struct WalkState {
    std::set<FolderIdentity> walked;
    QStringList roots; // the real paths of the dropped items, links resolved
};

// The key entries are sorted by: each UTF-16 unit in upper case, compared as numbers.
QString NameOrderKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key) {
        if (!c.isSurrogate())
            c = c.toUpper();
    }
    return key;
}

void SortByName(std::vector<FolderEntry>& entries)
{
    std::vector<std::pair<QString, FolderEntry>> keyed;
    keyed.reserve(entries.size());
    for (FolderEntry& e : entries)
        keyed.emplace_back(NameOrderKey(e.name), std::move(e));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int byKey = QString::compare(a.first, b.first, Qt::CaseSensitive);
        // Names that differ only in case (a file system that tells them apart): a fixed order.
        return byKey != 0 ? byKey < 0 : QString::compare(a.second.name, b.second.name, Qt::CaseSensitive) < 0;
    });
    entries.clear();
    for (auto& [key, e] : keyed)
        entries.push_back(std::move(e));
}

bool LiesInside(const QString& path, const QString& root)
{
    if (root.isEmpty())
        return false;
    if (path == root)
        return true;
    const QString prefix = IsPathSeparator(root.back()) ? root : root + kPathSeparator;
    return path.startsWith(prefix);
}

// A link met in the walk is followed only into the drop's own items.
bool LinkStaysInDrop(const QString& path, const WalkState& state)
{
    const QString real = RealPath(path);
    return std::any_of(state.roots.begin(), state.roots.end(),
                       [&](const QString& root) { return LiesInside(real, root); });
}

// A document met in the walk that is a link out of the drop: not handled at all.
bool IsDocumentLinkLeavingDrop(const FolderEntry& entry, const QString& path, const WalkState& state)
{
    return entry.isLink && IsBillDocumentName(entry.name) && !LinkStaysInDrop(path, state);
}

void LogDocumentLinkLeavingDrop(JobHost& host, const QString& path)
{
    LogFacts facts;
    facts.kind = LogKind::Refused;
    facts.document = DisplayPath(path);
    host.Log().AddError(messages::LinkLeavesDrop(path), facts);
}

QString UnlistableFolderMessage(const QString& dirName, int error)
{
    return QStringLiteral("フォルダー %1 を読み取れませんでした。%2")
        .arg(FullDisplayPath(dirName), SystemErrorDescription(error));
}

QString FolderErrorMessage(const QString& dirName, const std::exception& e)
{
    return QStringLiteral("フォルダー %1 の処理中にエラーが発生しました。%2")
        .arg(FullDisplayPath(dirName), ErrorMessage(e));
}

void Walk(JobHost& host, const QString& dirName, WalkState& state)
{
    FolderIdentity identity;
    if (IdentityOf(dirName, identity) && !state.walked.insert(identity).second)
        return; // this real folder was walked already in this drop

    FolderListing listing = ListFolder(dirName);
    if (!listing.whole()) {
        host.Log().AddError(UnlistableFolderMessage(dirName, listing.systemError));
        // Listed in part: what was listed is still walked.
    }
    std::vector<FolderEntry>& entries = listing.entries;
    SortByName(entries);

    for (const FolderEntry& entry : entries) {
        if (host.StopRequested())
            return;
        const QString path = JoinPath(dirName, entry.name);
        try {
            if (entry.isFolder) {
                if (!entry.isLink || LinkStaysInDrop(path, state))
                    Walk(host, path, state);
            } else if (IsDocumentLinkLeavingDrop(entry, path, state)) {
                LogDocumentLinkLeavingDrop(host, path);
            } else {
                FormatBillDocument(host, path, false);
            }
        } catch (const std::exception& e) {
            // What a job lets out is shown, naming the folder it came from, and the walk goes on
            // with the next entry. Should the log itself fail here, that error ends the drop: a
            // walk that cannot report must not go on quietly.
            host.Log().AddError(FolderErrorMessage(entry.isFolder ? path : dirName, e));
        }
    }
}

WalkState StateFor(const QStringList& paths)
{
    WalkState state;
    for (const QString& path : paths) {
        const QString real = RealPath(path);
        if (!real.isEmpty())
            state.roots.append(real);
    }
    return state;
}

// The walk's twin for counting: the same folders and the same names, nothing formatted or
// logged. False once cancelled.
bool CountInFolder(const QString& dirName, WalkState& state, const std::atomic<bool>& cancel, int& count)
{
    FolderIdentity identity;
    if (IdentityOf(dirName, identity) && !state.walked.insert(identity).second)
        return true;
    const FolderListing listing = ListFolder(dirName); // what was listed counts, as it is walked
    for (const FolderEntry& entry : listing.entries) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const QString path = JoinPath(dirName, entry.name);
        if (!entry.isFolder) {
            if (IsBillDocumentName(entry.name) && !IsDocumentLinkLeavingDrop(entry, path, state))
                ++count;
        } else if (!entry.isLink || LinkStaysInDrop(path, state)) {
            if (!CountInFolder(path, state, cancel, count))
                return false;
        }
    }
    return true;
}

} // namespace

int CountDropDocuments(const QStringList& paths, const std::atomic<bool>& cancel)
{
    WalkState state = StateFor(paths);
    const bool lone = paths.size() == 1;
    int count = 0;
    for (const QString& path : paths) {
        if (cancel.load())
            return -1;
        if (DirectoryExists(path)) {
            if (!CountInFolder(path, state, cancel, count))
                return -1;
        } else if (lone || IsBillDocumentName(path)) {
            ++count;
        }
    }
    return count;
}

// A drop (and a walk started on its own) is one scope in which web verdicts may be reused.
void ReceiveDropFiles(JobHost& host, const QStringList& paths)
{
    const DropScope scope(host.Probe());
    const WebReachScope reach(host);
    WalkState state = StateFor(paths);
    const bool lone = paths.size() == 1;
    for (const QString& fileName : paths) {
        if (host.StopRequested())
            return;
        if (DirectoryExists(fileName))
            Walk(host, fileName, state);
        else
            FormatBillDocument(host, fileName, lone);
    }
}

void DirectorySearch(JobHost& host, const QString& dirName)
{
    const DropScope scope(host.Probe());
    const WebReachScope reach(host);
    WalkState state = StateFor({dirName});
    Walk(host, dirName, state);
}

} // namespace tarvelo
