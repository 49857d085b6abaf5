#include "job/LinkCheck.h"

#include "files/NameSpelling.h"
#include "files/PathUtils.h"
#include "job/BillJob.h"
#include "job/LinkTextCache.h"
#include "job/Messages.h"
#include "job/RunLog.h"
#include "text/ByteSearch.h"
#include "text/Errors.h"
#include "text/TextUtils.h"
#include "text/UrlDecode.h"
#include "web/LinkText.h"
#include "web/MovedLocation.h"
#include "web/WebLink.h"
#include "web/WebProbe.h"

#include <QScopeGuard>
#include <utility>

namespace tarvelo {

namespace {

BrokenReason ReasonOf(ProbeFailure failure)
{
    switch (failure) {
    case ProbeFailure::None:
        return BrokenReason::None;
    case ProbeFailure::HttpStatus:
        return BrokenReason::HttpStatus;
    case ProbeFailure::Timeout:
        return BrokenReason::Timeout;
    case ProbeFailure::Refused:
        return BrokenReason::Refused;
    case ProbeFailure::NameNotFound:
        return BrokenReason::NameNotFound;
    case ProbeFailure::Certificate:
        return BrokenReason::Certificate;
    case ProbeFailure::Tls:
        return BrokenReason::Tls;
    case ProbeFailure::Connection:
        return BrokenReason::Connection;
    case ProbeFailure::BadAnswer:
        return BrokenReason::BadAnswer;
    case ProbeFailure::BadAddress:
        return BrokenReason::BadAddress;
    case ProbeFailure::Proxy:
        return BrokenReason::Proxy;
    case ProbeFailure::ProxyAuth:
        return BrokenReason::ProxyAuth;
    case ProbeFailure::Unknown:
        break;
    }
    return BrokenReason::Unknown;
}

// The line's first href="...": as written, and decoded.
struct LineLinkText {
    QString written;
    QString decoded;
};

// The link of the line's first href="...", or nullopt when the line has none. With webOnly, a
// link that cannot be a web link is passed over before it is decoded (decoding costs; a web link
// is written with "://", or at most with its colon escaped). The check and the look-ahead both
// read a line's link here, so that they always agree on it.
std::optional<LineLinkText> LineLink(const QString& line, bool webOnly)
{
    std::optional<QString> rawLink = FirstHrefValue(line);
    if (!rawLink)
        return std::nullopt;
    if (webOnly && !rawLink->contains(QLatin1String("://")) && !rawLink->contains(QLatin1String("%3")))
        return std::nullopt;
    QString decoded = DecodeLink(LinkInAttribute(*rawLink));
    return LineLinkText{*std::move(rawLink), std::move(decoded)};
}

QString toNativeSeparators(const QString& path)
{
    if (kPathSeparator == u'/')
        return path;
    return QString(path).replace(u'/', kPathSeparator);
}

// Whether the folder name stands inside the path between two separators ("/yosan/" on Linux):
// its places in the path are looked at in turn, without putting the delimited text together
// (every existing local link asks this).
bool containsFolder(const QString& fileName, const QString& folder)
{
    const QStringView path(fileName);
    if (folder.isEmpty()) {
        const QChar twice[2] = {kPathSeparator, kPathSeparator};
        return FindUnits(QStringView(twice, 2), path) >= 0;
    }
    for (qsizetype from = 1; from < path.size();) {
        const qsizetype at = FindUnits(folder, path.sliced(from));
        if (at < 0)
            return false;
        const qsizetype start = from + at;
        const qsizetype end = start + folder.size();
        if (path[start - 1] == kPathSeparator && end < path.size() && path[end] == kPathSeparator)
            return true;
        from = start + 1;
    }
    return false;
}

using TargetAnswer = LinkReading::DocumentTargetAnswer;

// Whether the file lies under the budget or the settlement folder, each read as the check goes.
// answer: where the answers for this file are kept while the setting stays the same, or null.
bool liesUnderWorkbookFolder(const QString& fileName, BillJob& job, TargetAnswer* answer)
{
    const auto under
        = [&](Setting setting, SettingRead& read, quint64& generation, TargetAnswer::Folder* known) {
              if (job.host.Settings().Read(setting, read))
                  ++generation;
              if (known && known->setting == generation)
                  return known->under;
              const bool inside = containsFolder(fileName, read.text);
              if (known)
                  *known = {generation, inside};
              return inside;
          };
    return under(Setting::BudgetFolder, job.caches.budgetFolderRead, job.caches.budgetFolderGeneration,
                 answer ? &answer->budget : nullptr)
        || under(Setting::SettlementFolder, job.caches.settlementFolderRead,
                 job.caches.settlementFolderGeneration, answer ? &answer->settlement : nullptr);
}

// link.left(10) == documentName + ".files", without making either text.
bool isOwnFilesFolder(const QString& link, const QString& documentName)
{
    static constexpr QStringView kFiles = u".files";
    const QStringView head = QStringView(link).left(10);
    return head.size() == documentName.size() + kFiles.size() && head.startsWith(documentName)
        && head.sliced(documentName.size()) == kFiles;
}

// Where a relative link points, in the link's own "/" spelling: from the document's folder for a
// line of the document (no sheet), else from the sheet page.
QString resolve(const QString& link, const BillJob& job, const SheetPlace* sheet)
{
    if (!sheet) {
        // Made at its size: a link may be as long as its line.
        QString target;
        target.reserve(job.document.folder.size() + link.size());
        target.append(job.document.folder).append(link);
        return target;
    }
    if (link.contains(u"../../"))
        return job.document.folder + QString(link).replace(QStringLiteral("../../"), QString());
    if (link.contains(u"../"))
        return job.document.folder
            + QString(link).replace(QStringLiteral("../"), sheet->workbookFolder + u'/');
    return sheet->sheetFolder + link;
}

// Where a local link leads: the file, and the file as the log shows it. A file with a name longer
// than any file system allows names nothing on disk and is never asked about: when the link's path
// joins its folder as it is (no "." or ".." to resolve), such a file is not made whole (the link
// may be as long as its line) and is kept only as the log shows it, in two pieces that share the
// link's text, its fileName null.
struct LocalTarget {
    QString fileName;
    LogText shown;
};

LocalTarget ResolveLocalTarget(const QString& path, const BillJob& job, const SheetPlace* sheet)
{
    if (!sheet || !path.contains(u"../")) {
        const QString nativePath = toNativeSeparators(path);
        const QString folder = toNativeSeparators(sheet ? sheet->sheetFolder : job.document.folder);
        // What WithoutDotSegments would leave as it is, asked of the two pieces.
        const QChar dotAfterSeparator[2] = {kPathSeparator, u'.'};
        const QStringView dotName(dotAfterSeparator, 2);
        if (!MayBeOnDisk(nativePath) && folder.endsWith(kPathSeparator) && !folder.startsWith(u'.')
            && !folder.contains(dotName) && !nativePath.startsWith(u'.') && !nativePath.contains(dotName))
            return {QString(), LogText(DisplayPath(folder), DisplayPath(nativePath))};
    }
    QString fileName = WithoutDotSegments(toNativeSeparators(resolve(path, job, sheet)), kPathSeparator);
    LogText shown(DisplayPath(fileName));
    return {std::move(fileName), std::move(shown)};
}

// The link path with its names as they stand on disk: the names of linkPath ("/"-separated),
// from the last one back, replaced by those of spelled (separated by the platform's separator);
// "." and ".." are passed over on both sides.
QString LinkAsSpelledOnDisk(const QString& linkPath, const QString& spelled)
{
    QStringList link = linkPath.split(u'/');
    const QStringList disk = spelled.split(kPathSeparator);
    const auto isName = [](const QString& name) { return !name.isEmpty() && name != u"." && name != u".."; };
    qsizetype d = disk.size();
    for (qsizetype l = link.size(); l-- > 0;) {
        if (!isName(link[l]))
            continue;
        while (d > 0 && !isName(disk[d - 1]))
            --d;
        if (d == 0)
            break;
        link[l] = disk[--d];
    }
    return link.join(u'/');
}

// The facts of a log line about a link, its target still to be filled in.
LogFacts LinkFacts(const LinkReading& reading)
{
    LogFacts facts;
    facts.link = reading.masked;
    return facts;
}

// The folder from which the names of fileName are looked up on disk: the document's folder, or the
// nearest folder above it that holds fileName (a link that climbs out of it with ".."); empty
// when there is none.
QString SpellingBase(const QString& fileName, const QString& documentFolder)
{
    QString base = documentFolder;
    while (!base.isEmpty() && !fileName.startsWith(base)) {
        base.chop(1);
        base.truncate(base.lastIndexOf(kPathSeparator) + 1);
    }
    return base;
}

// What the files show of fileName, the target of a local link: whether it exists and, where names
// may differ in case from the link's, the file it reaches as spelled on disk. Nothing is logged.
void ExamineLocalTarget(const QString& fileName, const LinkReading& reading, BillJob& job,
                        TargetAnswer& answer)
{
    answer = TargetAnswer{};
    answer.files = job.caches.existence.generation();
    if (fileName.isNull())
        return; // a name that no file system allows (see ResolveLocalTarget): nothing to ask
    // A path holding a name longer than a file system allows names nothing (and is not copied
    // again to be asked about).
    answer.exists = MayBeOnDisk(fileName) && job.caches.existence.FileExists(fileName);
    // A web server tells names apart by case, so a link must name its file exactly. Where the
    // file system ignores case the file is found anyway, so every link is spelled out; elsewhere
    // only a link whose file is missing can be one that differs in case.
    const QString base = SpellingBase(fileName, job.document.folder);
    if ((kFileNamesIgnoreCase || !answer.exists) && !base.isEmpty()
        && MayBeOnDisk(QStringView(fileName).sliced(base.size()))) {
        const QString relative = fileName.mid(base.size());
        const std::optional<QString> spelled = job.caches.spellings.SpellingOnDisk(base, relative);
        if (spelled && *spelled != relative && job.caches.existence.FileExists(base + *spelled)) {
            answer.respelled = base + *spelled;
            answer.respelledLink = LinkAsSpelledOnDisk(reading.path, *spelled);
        }
    }
    const QString* reached = answer.respelled ? &*answer.respelled : answer.exists ? &fileName : nullptr;
    answer.fullWidthSpace = reached && FindEitherUnit(*reached, 0, u'\u3000', u'\u3000') < reached->size();
}

// Logs the problems that the answer shows of a local link resolved to fileName (shown as
// targetShown); returns the file the link reaches (fileName, or as spelled on disk), or null.
const QString* ReportLocalTarget(const TargetAnswer& answer, const QString& fileName,
                                 const LogText& targetShown, const LinkReading& reading, BillJob& job)
{
    if (answer.respelled) {
        LogFacts facts = LinkFacts(reading);
        facts.kind = LogKind::CaseMismatch;
        facts.target = DisplayPath(*answer.respelled);
        job.LogProblem(messages::CaseMismatch(reading.shown, answer.respelledLink), facts);
        return &*answer.respelled;
    }
    if (!answer.exists) {
        LogFacts facts = LinkFacts(reading);
        facts.kind = LogKind::Broken;
        facts.reason = BrokenReason::NotFound;
        facts.target = targetShown;
        job.LogProblem(messages::BrokenLink(reading.shown), facts);
        return nullptr;
    }
    return &fileName;
}

// What the check reads from a written link, worked out once per job and link (DecodeLink throws
// for a malformed link, which is then never kept).
const LinkReading& ReadLink(QStringView writtenInLine, BillJob& job)
{
    if (const LinkReading* known = job.caches.linkTexts.Find(writtenInLine))
        return *known;
    const QString written = writtenInLine.toString();
    LinkReading reading;
    // What a browser makes of the attribute, then the percent escapes that name the file.
    const QString attributeLink = LinkInAttribute(written);
    try {
        reading.decoded = DecodeLink(attributeLink);
    } catch (const Exception& e) {
        reading.kind = LinkReading::Kind::Malformed;
        reading.problem = e.message();
        reading.masked = MaskLinkPassword(written);
        return job.caches.linkTexts.Keep(written, std::move(reading));
    }
    const QString& link = reading.decoded;
    if (link.startsWith(u'#')) {
        reading.kind = LinkReading::Kind::Fragment;
    } else if (isOwnFilesFolder(link, job.document.name)) {
        // Links into the document's own folder of supporting files (the count of 10 is the
        // length of "gian.files", whatever the document's name).
        reading.kind = LinkReading::Kind::OwnFiles;
    } else {
        reading.shown = MaskedLinkForLog(attributeLink, link);
        reading.masked = MaskLinkPassword(written);
        if (IsWebLink(link)) {
            reading.kind = LinkReading::Kind::Web;
        } else if (IsLocalDiskLink(link)) {
            reading.kind = LinkReading::Kind::LocalDisk;
        } else if (HasOtherUrlScheme(link)) {
            reading.kind = LinkReading::Kind::OtherScheme;
        } else {
            // The query and fragment name no part of the file; "\" separates folders as "/" does.
            reading.kind = LinkReading::Kind::Local;
            reading.path = LocalLinkPath(link);
            LocalTarget target = ResolveLocalTarget(reading.path, job, nullptr);
            reading.documentTarget = std::move(target.fileName);
            reading.documentTargetShown = std::move(target.shown);
        }
    }
    return job.caches.linkTexts.Keep(written, std::move(reading));
}

std::optional<QString> CheckWebLink(const QString& link, const QString& shown, LogFacts facts, BillJob& job)
{
    job.host.LinkChecked();
    facts.target = shown;
    facts.kind = LogKind::WebNotice;
    job.Log(messages::WebCheckNotice(), facts);
    job.host.BeforeWebWait();
    if (job.host.StopRequested())
        return std::nullopt;
    const ProbeVerdict verdict = job.host.Probe().Check(link);
    // A probe given up by a stop has no verdict to report.
    if (job.host.StopRequested())
        return std::nullopt;
    job.host.webReach.Record(link, verdict);
    if (!verdict.answered()) {
        facts.kind = LogKind::Broken;
        facts.reason = ReasonOf(verdict.failure);
        facts.httpStatus = verdict.failure == ProbeFailure::HttpStatus ? verdict.httpStatus : 0;
        if (verdict.httpStatus >= 300 && verdict.httpStatus <= 399)
            facts.location = MovedLocation(link, verdict.location);
        job.LogProblem(messages::BrokenLink(shown), facts);
    }
    return std::nullopt;
}

std::optional<QString> CheckLink(const QString& line, BillJob& job, const SheetPlace* sheet,
                                 BeforeWebProbe* before = nullptr)
{
    // After a stop the job only finishes writing its document.
    if (job.host.StopRequested())
        return std::nullopt;
    const std::optional<QStringView> written = FirstHrefView(line);
    if (!written)
        return std::nullopt;
    const LinkReading& reading = ReadLink(*written, job);
    // A reading too long to be kept for later lines goes with the check, before the line is written.
    const auto forgetUnkept = qScopeGuard([&job] { job.caches.linkTexts.ForgetUnkept(); });

    switch (reading.kind) {
    case LinkReading::Kind::Fragment:
    case LinkReading::Kind::OwnFiles:
    case LinkReading::Kind::OtherScheme:
        return std::nullopt;
    case LinkReading::Kind::Web:
        // Left out as set: no probe, no line of its own; the document's count says so at its end.
        if (!job.host.Web().checkWeb) {
            ++job.document.webLinksSkipped;
            return std::nullopt;
        }
        if (before)
            before->WebLinkAhead();
        return CheckWebLink(reading.decoded, reading.shown, LinkFacts(reading), job);
    case LinkReading::Kind::Malformed: {
        // The check goes on with the next line; a document holding such a link is not rewritten.
        LogFacts facts;
        facts.link = reading.masked;
        if (sheet) {
            facts.kind = LogKind::Error;
            job.LogProblem(reading.problem, facts);
        } else {
            job.LogDocumentFault(reading.problem, facts);
        }
        return std::nullopt;
    }
    case LinkReading::Kind::LocalDisk: {
        job.host.LinkChecked();
        LogFacts facts = LinkFacts(reading);
        facts.kind = LogKind::LocalPath;
        job.LogProblem(messages::LocalDiskPath(reading.shown), facts);
        return std::nullopt;
    }
    case LinkReading::Kind::Local:
        break;
    }

    // A line of the document resolves as every other line with the same link, and what the files
    // show of its target is kept with the link while they are taken not to change; a sheet's line
    // resolves from its own page.
    LocalTarget sheetTarget;
    TargetAnswer sheetAnswer;
    if (sheet)
        sheetTarget = ResolveLocalTarget(reading.path, job, sheet);
    const QString& fileName = sheet ? sheetTarget.fileName : reading.documentTarget;
    job.host.LinkChecked();
    TargetAnswer& answer = sheet ? sheetAnswer : reading.documentAnswer;
    if (sheet || answer.files != job.caches.existence.generation())
        ExamineLocalTarget(fileName, reading, job, answer);
    const QString* reached = ReportLocalTarget(
        answer, fileName, sheet ? sheetTarget.shown : reading.documentTargetShown, reading, job);
    if (!reached)
        return std::nullopt;
    if (answer.fullWidthSpace) {
        LogFacts facts = LinkFacts(reading);
        facts.kind = LogKind::FullWidthSpace;
        facts.target = DisplayPath(*reached);
        job.LogProblem(messages::FullWidthSpace(reading.shown), facts);
        return std::nullopt;
    }
    if (liesUnderWorkbookFolder(*reached, job, sheet ? nullptr : &answer))
        return FileNameWithoutExtension(*reached);
    if (!sheet)
        job.document.linkedPages.Add(*reached);
    return std::nullopt;
}

} // namespace

std::optional<QString> CheckDocumentLink(const QString& line, BillJob& job, BeforeWebProbe* before)
{
    return CheckLink(line, job, nullptr, before);
}

std::optional<QString> CheckSheetLink(const QString& line, const SheetPlace& sheet, BillJob& job)
{
    return CheckLink(line, job, &sheet);
}

const LinkReading& ReadDocumentLink(QStringView written, BillJob& job)
{
    return ReadLink(written, job);
}

QString DocumentLinkTarget(const LinkReading& reading, const BillJob& job)
{
    if (!reading.documentTarget.isNull())
        return reading.documentTarget;
    return WithoutDotSegments(toNativeSeparators(resolve(reading.path, job, nullptr)), kPathSeparator);
}

QString NameLookupBase(const QString& fileName, const QString& documentFolder)
{
    return SpellingBase(fileName, documentFolder);
}

namespace {

// A web link holds "://" or "%3" (see LineLink), so its line holds ":" or "%": most lines of a
// sheet page hold neither and are passed over without looking for their link.
bool MayHoldWebLink(QStringView line)
{
    return FindEitherUnit(line, 0, u':', u'%') < line.size();
}

} // namespace

void PrefetchWebLink(QStringView line, WebProbe& probe)
{
    if (MayHoldWebLink(line))
        PrefetchWebLink(line.toString(), probe);
}

void PrefetchWebLink(const QString& line, WebProbe& probe)
{
    if (!MayHoldWebLink(line))
        return;
    try {
        const std::optional<LineLinkText> link = LineLink(line, true);
        if (link && IsWebLink(link->decoded))
            probe.Prefetch(link->decoded);
    } catch (const Exception&) {
        // The check itself will meet the malformed link and report it.
    }
}

} // namespace tarvelo
