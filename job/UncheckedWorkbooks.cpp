/*
 * Gathers linked pages while keeping their number bounded, then turns them into notes about
 * workbooks left unwalked. LinkedPages::Add filters by file name, folder and count.
 * NoteUncheckedWorkbooks later looks on disk for a first sheet beside each page kept, so the pages
 * must have been added before it runs.
 */
#include "job/UncheckedWorkbooks.h"

#include "files/PathUtils.h"
#include "job/BillJob.h"
#include "job/Messages.h"

#include <QDir>

namespace tarvelo {

namespace {

bool IsPageName(const QString& path)
{
    return path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)
        || path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive);
}

// The page as the clerk wrote it in the document: from the document's folder when it lies there.
QString ShownPage(const QString& page, const BillJob& job)
{
    if (page.startsWith(job.document.folder))
        return QDir::fromNativeSeparators(DisplayPath(page.sliced(job.document.folder.size())));
    return DisplayPath(page);
}

} // namespace

void LinkedPages::Add(const QString& reached)
{
    if (!IsPageName(reached))
        return;
    const qsizetype separator = reached.lastIndexOf(kPathSeparator);
    const QStringView folder = QStringView(reached).first(separator + 1);
    // Stands before the set lookup so that a further link into a full folder costs no hashing of
    // its path and no string copy.
    if (folder == lastFolder_ && lastFolderFull_)
        return;
    if (known_.contains(reached))
        return;
    if (folder != lastFolder_) {
        // Refuses a folder beyond the 64th before lastFolder_ changes, so lastFolder_ and
        // lastFolderFull_ keep describing the same folder. Folders already counted still take
        // pages.
        if (!perFolder_.contains(folder.toString()) && perFolder_.size() >= kMostFolders)
            return;
        lastFolder_ = folder.toString();
    }
    int& count = perFolder_[lastFolder_];
    // Taken before the count rises: the 16th page is kept and leaves the flag false, the 17th
    // finds 16, sets it and is dropped, and the 18th in a row stops at the early test.
    lastFolderFull_ = count >= kMostPerFolder;
    if (lastFolderFull_)
        return;
    ++count;
    known_.insert(reached);
    pages_.append(reached);
}

void NoteUncheckedWorkbooks(BillJob& job)
{
    const QString budget = job.host.Settings().text(Setting::BudgetFolder);
    const QString settlement = job.host.Settings().text(Setting::SettlementFolder);
    bool unchecked = false;
    if (!job.document.workbookWalked && job.document.linkedWorkbook.isEmpty()) {
        job.Log(messages::NoWorkbookLinked(job.document.path, budget, settlement), LogKind::Note);
        unchecked = true;
    }
    const QString separator(kPathSeparator);
    for (const QString& page : job.document.linkedPages.pages()) {
        const QString folder = FolderPart(page);
        const QString workbook = FileNameWithoutExtension(page);
        // For a page "a.htm" this is "a.files", the separator and "sheet001.htm".
        const QString firstSheet
            = workbook + QStringLiteral(".files") + separator + QStringLiteral("sheet001.htm");
        // One disk check per kept page, so at most 64 * 16 = 1024 for a document.
        if (!FileExists(folder + firstSheet))
            continue;
        // Without its closing separator, the folder's own name is the last part of the path.
        const QString folderName = DisplayPath(FileNamePart(folder.chopped(1)));
        job.Log(messages::WorkbookOutsideFolders(ShownPage(page, job),
                                                 QDir::fromNativeSeparators(DisplayPath(firstSheet)),
                                                 folderName, budget, settlement),
                LogKind::Note);
        unchecked = true;
    }
    // Told once per document, however many notes were logged.
    if (unchecked)
        job.host.WorkbookUnchecked(job.document.path);
}

} // namespace tarvelo
