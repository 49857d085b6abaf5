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

namespace tarvelo {

namespace {

const QString kWebNotice = QStringLiteral("外部リンクチェック中…");
const QString kBroken = QStringLiteral("リンク切れ：");
const QString kFullWidthSpace
    = QStringLiteral("全角スペースが含まれているため一部ブラウザでリンク切れになる可能性があります：");

void logError(RunLog& log, const QString& text)
{
    log.Add(text);
    log.ErrorColor(text);
}

// Where a relative link of this check type points, in the link's own "/" spelling.
QString resolve(const QString& link, int checkType, const BillJob& job)
{
    if (checkType != 2)
        return job.documentFolder + link;
    if (Pos(u"../../", link) > 0)
        return job.documentFolder + StringReplace(link, QStringLiteral("../../"), QString(), rfReplaceAll);
    if (Pos(u"../", link) > 0)
        return job.documentFolder
            + StringReplace(link, QStringLiteral("../"), job.workbookFolder + u'/', rfReplaceAll);
    return job.sheetFolder + link;
}

QString toNativeSeparators(const QString& path)
{
    if (PathDelim == u'/')
        return path;
    return StringReplace(path, QStringLiteral("/"), QString(PathDelim), rfReplaceAll);
}

// The workbook folders as they would stand inside a path: "/yosan/" on Linux.
bool liesUnderWorkbookFolder(const QString& fileName, const BillJob& job)
{
    const QString delim(PathDelim);
    return Pos(delim + job.host.SettingText(Setting::BudgetFolder) + delim, fileName) > 0
        || Pos(delim + job.host.SettingText(Setting::SettlementFolder) + delim, fileName) > 0;
}

} // namespace

void PrefetchWebLink(const QString& s, WebProbe& probe)
{
    const std::optional<QString> rawLink = FirstHrefValue(s);
    // Decoding costs; a web link is written with "://", or at most with its colon escaped.
    if (!rawLink || (!rawLink->contains(QLatin1String("://")) && !rawLink->contains(QLatin1String("%3"))))
        return;
    try {
        const QString link = DecodeLink(*rawLink);
        if (IsWebLink(link))
            probe.Prefetch(link);
    } catch (const Exception&) {
        // The check itself will meet the malformed link and report it.
    }
}

void LinkCheck(const QString& s, int checkType, BillJob& job)
{
    const std::optional<QString> rawLink = FirstHrefValue(s);
    if (!rawLink)
        return;
    const QString link = DecodeLink(*rawLink);

    if (link.startsWith(u'#'))
        return;
    // Links into the document's own folder of supporting files (the count of 10 is the length of
    // "gian.files", whatever the document's name).
    if (Copy(link, 1, 10) == job.documentName + QStringLiteral(".files"))
        return;

    RunLog& log = job.host.Log();
    if (IsWebLink(link)) {
        log.Add(kWebNotice);
        job.host.ProcessMessages();
        const bool answered = job.host.Probe().Get(link);
        // Files may have changed while window messages ran and the probe waited.
        job.existence.Clear();
        if (!answered)
            logError(log, kBroken + MaskLinkPassword(link));
        return;
    }
    if (HasOtherUrlScheme(link))
        return;

    // The query and fragment name no part of the file.
    const QString fileName = toNativeSeparators(resolve(LocalLinkPath(link), checkType, job));
    if (!job.existence.FileExists(fileName)) {
        logError(log, kBroken + MaskLinkPassword(link));
        return;
    }
    if (fileName.contains(u'\u3000')) {
        logError(log, kFullWidthSpace + MaskLinkPassword(link));
        return;
    }
    if (liesUnderWorkbookFolder(fileName, job))
        job.linkedWorkbook = ExtractFileNameOnly(fileName);
}

} // namespace tarvelo
