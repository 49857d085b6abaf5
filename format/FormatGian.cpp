// The formatting job: rewrites one document in place (the read phase, see ReadLoop.h and the
// line rules in LineRewriter.h), then walks the two workbooks that it links to.

#include "format/FormatGian.h"

#include "common/CommonFunc.h"
#include "common/Errors.h"
#include "common/PathUtils.h"
#include "format/GianJob.h"
#include "format/ReadLoop.h"
#include "format/RunLog.h"
#include "links/YosanLinkCheck.h"

namespace tarvelo {

namespace {

QString ErrorMessage(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

void LogError(RunLog& log, const QString& message)
{
    log.Add(message);
    log.ErrorColor(message);
}

// Reads, rewrites and writes back the document. Every error ends this phase and is logged in
// red by the caller; the document is only written once the whole read loop has run through.
void RewriteDocument(GianJob& job, const QString& fileName)
{
    RewriteDocumentLines(job, fileName);
    job.window.Log().Add(fileName + QStringLiteral("の整形が完了しました。"));
}

// One workbook check; an error in it ends that check only, so the job can still run the next
// one and close its section of the log.
void CheckWorkbook(GianJob& job, Setting folderSetting)
{
    job.YosanOrKessan = job.window.SettingText(folderSetting);
    try {
        YosanLinkCheck(job);
    } catch (const std::exception& e) {
        LogError(job.window.Log(), ErrorMessage(e));
    }
}

} // namespace

void FormatGian(JobHost& host, const QString& fileName, bool forceFlg)
{
    if (!forceFlg && ExtractFileName(fileName) != QStringLiteral("gian.htm"))
        return;

    GianJob job(host);
    job.GianFilePath = ExtractFilePath(fileName);
    job.FileNameOnly = ExtractFileNameOnly(fileName);

    RunLog& log = host.Log();
    log.Add(fileName + QStringLiteral("の整形を開始します。"));
    try {
        RewriteDocument(job, fileName);
    } catch (const std::exception& e) {
        LogError(log, ErrorMessage(e));
    }

    CheckWorkbook(job, Setting::Yosan);
    CheckWorkbook(job, Setting::Kessan);
    log.Add(QStringLiteral(" "));
}

} // namespace tarvelo
