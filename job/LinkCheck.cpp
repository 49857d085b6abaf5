#include "job/LinkCheck.h"

#include "files/PathUtils.h"
#include "job/BillJob.h"
#include "job/RunLog.h"
#include "text/Errors.h"
#include "text/TextUtils.h"
#include "text/UrlDecode.h"
#include "web/LinkText.h"
#include "web/WebLink.h"
#include "web/WebProbe.h"

#include <QVarLengthArray>

namespace tarvelo {

namespace {

const QString kWebNotice = QStringLiteral("外部リンクチェック中…");
const QString kBroken = QStringLiteral("リンク切れ：");
const QString kFullWidthSpace
    = QStringLiteral("全角スペースが含まれているため一部ブラウザでリンク切れになる可能性があります：");

// The decoded link of the line's first href="...", or nullopt when the line has none. With
// webOnly, a link that cannot be a web link is passed over before it is decoded (decoding costs;
// a web link is written with "://", or at most with its colon escaped). The check and the
// look-ahead both read a line's link here, so that they always agree on it.
std::optional<QString> LineLink(const QString& line, bool webOnly)
{
    const std::optional<QString> rawLink = FirstHrefValue(line);
    if (!rawLink)
        return std::nullopt;
    if (webOnly && !rawLink->contains(QLatin1String("://")) && !rawLink->contains(QLatin1String("%3")))
        return std::nullopt;
    return DecodeLink(*rawLink);
}

QString toNativeSeparators(const QString& path)
{
    if (PathDelim == u'/')
        return path;
    return StringReplace(path, QStringLiteral("/"), QString(PathDelim), rfReplaceAll);
}

// Whether the folder name stands inside the path between two separators ("/yosan/" on Linux).
// The text looked for is put together on the stack: every existing local link asks this.
bool containsFolder(const QString& fileName, const QString& folder)
{
    QVarLengthArray<QChar, 128> delimited;
    delimited.append(PathDelim);
    delimited.append(folder.constData(), folder.size());
    delimited.append(PathDelim);
    return Pos(QStringView(delimited.constData(), delimited.size()), fileName) > 0;
}

bool liesUnderWorkbookFolder(const QString& fileName, const BillJob& job)
{
    return containsFolder(fileName, job.host.SettingText(Setting::BudgetFolder))
        || containsFolder(fileName, job.host.SettingText(Setting::SettlementFolder));
}

// Copy(link, 1, 10) == documentName + ".files", without making either text.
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
    if (!sheet)
        return job.documentFolder + link;
    if (Pos(u"../../", link) > 0)
        return job.documentFolder + StringReplace(link, QStringLiteral("../../"), QString(), rfReplaceAll);
    if (Pos(u"../", link) > 0)
        return job.documentFolder
            + StringReplace(link, QStringLiteral("../"), sheet->workbookFolder + u'/', rfReplaceAll);
    return sheet->sheetFolder + link;
}

std::optional<QString> CheckLink(const QString& line, BillJob& job, const SheetPlace* sheet)
{
    // After a stop the job only finishes writing its document.
    if (job.host.StopRequested())
        return std::nullopt;
    const std::optional<QString> decoded = LineLink(line, false);
    if (!decoded)
        return std::nullopt;
    const QString& link = *decoded;
    const QString written = FirstHrefValue(line).value_or(QString()); // for the log's masking

    if (link.startsWith(u'#'))
        return std::nullopt;
    // Links into the document's own folder of supporting files (the count of 10 is the length of
    // "gian.files", whatever the document's name).
    if (isOwnFilesFolder(link, job.documentName))
        return std::nullopt;

    RunLog& log = job.host.Log();
    if (IsWebLink(link)) {
        job.host.LinkChecked();
        log.Add(kWebNotice);
        job.host.ProcessMessages();
        if (job.host.StopRequested())
            return std::nullopt;
        const bool answered = job.host.Probe().Get(link);
        // Files may have changed while window messages ran and the probe waited.
        job.existence.Clear();
        // A probe given up by a stop has no verdict to report.
        if (job.host.StopRequested())
            return std::nullopt;
        if (!answered)
            log.AddError(kBroken + MaskedLinkForLog(written, link));
        return std::nullopt;
    }
    if (HasOtherUrlScheme(link))
        return std::nullopt;

    // The query and fragment name no part of the file.
    const QString fileName = toNativeSeparators(resolve(LocalLinkPath(link), job, sheet));
    job.host.LinkChecked();
    if (!job.existence.FileExists(fileName)) {
        log.AddError(kBroken + MaskedLinkForLog(written, link));
        return std::nullopt;
    }
    if (fileName.contains(u'\u3000')) {
        log.AddError(kFullWidthSpace + MaskedLinkForLog(written, link));
        return std::nullopt;
    }
    if (liesUnderWorkbookFolder(fileName, job))
        return ExtractFileNameOnly(fileName);
    return std::nullopt;
}

} // namespace

std::optional<QString> CheckDocumentLink(const QString& line, BillJob& job)
{
    return CheckLink(line, job, nullptr);
}

std::optional<QString> CheckSheetLink(const QString& line, const SheetPlace& sheet, BillJob& job)
{
    return CheckLink(line, job, &sheet);
}

void PrefetchWebLink(const QString& line, WebProbe& probe)
{
    try {
        const std::optional<QString> link = LineLink(line, true);
        if (link && IsWebLink(*link))
            probe.Prefetch(*link);
    } catch (const Exception&) {
        // The check itself will meet the malformed link and report it.
    }
}

} // namespace tarvelo
