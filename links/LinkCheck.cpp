#include "links/LinkCheck.h"

#include "common/CommonFunc.h"
#include "common/Errors.h"
#include "common/PathUtils.h"
#include "common/TextUtils.h"
#include "common/UrlDecode.h"
#include "common/WebLink.h"
#include "common/WebProbe.h"
#include "format/GianJob.h"
#include "format/RunLog.h"
#include "links/LinkText.h"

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
QString resolve(const QString& link, int checkType, const GianJob& job)
{
    if (checkType != 2)
        return job.GianFilePath + link;
    if (Pos(u"../../", link) > 0)
        return job.GianFilePath + StringReplace(link, QStringLiteral("../../"), QString(), rfReplaceAll);
    if (Pos(u"../", link) > 0)
        return job.GianFilePath
            + StringReplace(link, QStringLiteral("../"), job.YosanOrKessan + u'/', rfReplaceAll);
    return job.YosanFilePath + link;
}

QString toNativeSeparators(const QString& path)
{
    if (PathDelim == u'/')
        return path;
    return StringReplace(path, QStringLiteral("/"), QString(PathDelim), rfReplaceAll);
}

// The workbook folders as they would stand inside a path: "/yosan/" on Linux.
bool liesUnderWorkbookFolder(const QString& fileName, const GianJob& job)
{
    const QString delim(PathDelim);
    return Pos(delim + job.window.SettingText(Setting::Yosan) + delim, fileName) > 0
        || Pos(delim + job.window.SettingText(Setting::Kessan) + delim, fileName) > 0;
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

void LinkCheck(const QString& s, int checkType, GianJob& job)
{
    const std::optional<QString> rawLink = FirstHrefValue(s);
    if (!rawLink)
        return;
    const QString link = DecodeLink(*rawLink);

    if (link.startsWith(u'#'))
        return;
    // Links into the document's own folder of supporting files (the count of 10 is the length of
    // "gian.files", whatever the document's name).
    if (Copy(link, 1, 10) == job.FileNameOnly + QStringLiteral(".files"))
        return;

    RunLog& log = job.window.Log();
    if (IsWebLink(link)) {
        log.Add(kWebNotice);
        job.window.ProcessMessages();
        const bool answered = job.window.Probe().Get(link);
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
        job.YosanFileNameOnly = ExtractFileNameOnly(fileName);
}

} // namespace tarvelo
