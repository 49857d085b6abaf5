// The formatting job: rewrites one document in place (the read phase, see ReadLoop.h and the
// line rules in LineRewriter.h), then walks the two workbooks that it links to.

#include "job/FormatBillDocument.h"

#include "files/AtomicFileLeftovers.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "job/BillDocumentName.h"
#include "job/BillJob.h"
#include "job/HtmlSniff.h"
#include "job/Messages.h"
#include "job/ReadLoop.h"
#include "job/RunLog.h"
#include "job/UncheckedWorkbooks.h"
#include "job/WorkbookSheetCheck.h"
#include "text/Errors.h"

namespace tarvelo {

namespace {

// Reads, rewrites and writes back the document (checking only: reads it through). Every error
// ends this phase and is logged in red by the caller; the document is only written once the
// whole read loop has run through and found nothing that keeps it from being rewritten (such a
// document is checked to its end all the same). Returns whether it was rewritten.
bool RewriteDocument(BillJob& job, const QString& fileName, ReadLoopChoice readLoop)
{
    RewriteDocumentLines(job, fileName, readLoop);
    if (job.document.checkOnly) {
        job.Log(messages::CheckingDone(job.document.path), LogKind::Done);
        return false;
    }
    if (job.document.faulty)
        return false;
    // The document has just been written whole: copies that a killed run left beside it can go.
    for (const QString& leftover : RemoveLeftoverCopies(fileName))
        job.Log(messages::LeftoverCopyRemoved(DisplayPath(leftover)), LogKind::Note);
    job.Log(messages::FormattingDone(job.document.path), LogKind::Done);
    return true;
}

// One workbook check; an error in it ends that check only, so the job can still run the next
// one and close its section of the log.
void CheckWorkbook(BillJob& job, Setting folderSetting)
{
    const QString workbookFolder = job.host.Settings().text(folderSetting);
    try {
        CheckWorkbookSheets(job, workbookFolder);
    } catch (const std::exception& e) {
        job.LogProblem(ErrorMessage(e), LogKind::Error);
    }
}

} // namespace

void FormatBillDocument(JobHost& host, const QString& fileName, bool anyName, ReadLoopChoice readLoop)
{
    if (!anyName && !IsBillDocumentName(fileName))
        return;

    if (host.StopRequested())
        return;
    host.DocumentStarted(fileName);
    if (host.StopRequested())
        return;

    RunLog& log = host.Log();
    // A device, a pipe or a socket named like a document is passed over: reading it could wait
    // for ever or never end, and the replacement would put a plain file in its place.
    if (IsSpecialFile(fileName)) {
        LogFacts facts;
        facts.kind = LogKind::Refused;
        facts.document = DisplayPath(fileName);
        log.AddError(NotRegularFileMessage(fileName), facts);
        return;
    }
    // A file given alone may be anything the clerk picked up by mistake: one whose first bytes are
    // no HTML is neither read as a document nor written.
    if (anyName && !MayBeHtmlDocument(fileName)) {
        LogFacts facts;
        facts.kind = LogKind::Refused;
        facts.document = DisplayPath(fileName);
        log.AddError(messages::NotHtmlDocument(fileName), facts);
        host.DocumentFinished(fileName, false);
        return;
    }

    BillJob job(host);
    job.document.path = DisplayPath(fileName);
    job.document.checkOnly = host.CheckOnly();
    job.document.fixLinks = host.Settings().FixLinks();
    job.document.folder = FolderPart(fileName);
    job.document.name = FileNameWithoutExtension(fileName);

    job.Log(job.document.checkOnly ? messages::CheckingStarted(job.document.path)
                                   : messages::FormattingStarted(job.document.path),
            LogKind::Start);
    bool readThrough = true;
    bool rewritten = false;
    try {
        rewritten = RewriteDocument(job, fileName, readLoop);
        host.DocumentFinished(fileName, rewritten);
    } catch (const std::exception& e) {
        job.LogDocumentFault(ErrorMessage(e), LogFacts());
        host.DocumentFinished(fileName, false);
        readThrough = false;
    }
    // Links logged as fixed before something kept the document from being written are not fixed
    // in it: said in red, since their findings were not.
    if (!rewritten && job.document.linksFixed > 0)
        job.LogProblem(messages::LinkFixesNotWritten(job.document.linksFixed), LogKind::Error);

    // A stop lets the document be written whole, but its workbooks are left unchecked.
    if (!host.StopRequested())
        CheckWorkbook(job, Setting::BudgetFolder);
    if (!host.StopRequested())
        CheckWorkbook(job, Setting::SettlementFolder);
    // What the links told of the workbooks is whole only when the document was read to its end.
    if (readThrough && !host.StopRequested())
        NoteUncheckedWorkbooks(job);
    if (job.document.webLinksSkipped > 0) {
        LogFacts facts;
        facts.kind = LogKind::WebSkipped;
        facts.count = job.document.webLinksSkipped;
        job.Log(messages::WebLinksSkipped(job.document.webLinksSkipped), facts);
    }
    job.Log(messages::JobEnd(), LogKind::End);
}

} // namespace tarvelo
