// The formatting job: rewrites one document in place, line by line, then walks the two workbooks
// that it links to.
//
// Each line read gets exactly one of five rules, tested in this order:
//   1. tag-skip mode (after a rule line whose tag is still open): a line holding ">" closes the
//      old tag and is dropped; any other line is kept and link-checked;
//   2. a line holding the search setting becomes the configured rule tag; the old tag's rest is
//      skipped up to its closing ">" when that ">" is not on this line already;
//   3. a line holding "cellspacing=" gets the configured spacing (a value of 0 is kept);
//   4. a line pointing into the word processor's temporary folder is re-pointed beside the
//      document and link-checked;
//   5. any other line is kept and link-checked.
// Settings are read from the host at the moment each one is needed, never copied up front: the
// window lets the user edit them while a link check waits on the web.

#include "format/FormatGian.h"

#include "common/CommonFunc.h"
#include "common/DocumentLineReader.h"
#include "common/Errors.h"
#include "common/LineList.h"
#include "common/PathUtils.h"
#include "common/TextUtils.h"
#include "format/GianJob.h"
#include "format/RunLog.h"
#include "links/LinkCheck.h"
#include "links/YosanLinkCheck.h"

namespace tarvelo {

namespace {

const QString kCellSpacing = QStringLiteral("cellspacing=");
const QString kCellSpacingZero = QStringLiteral("cellspacing=0");
const QString kTempFolder = QStringLiteral("AppData/Roaming/Microsoft/Word/");
const QString kParentFolder = QStringLiteral("../");
const QString kHere = QStringLiteral("./");
const QString kRuleTemplate =
    QStringLiteral("<hr size=%d width=%d style='width:%dpt' noshade style='color:%s' align=left>");

// Pos for the read loop, which searches every line of a document three times: the first unit of
// the pattern is found with Qt's vectorised character scan and only there is the rest compared.
// Same contract as Pos (1-based, exact code units, 0 when either text is empty or nothing is found);
// on short lines it is several times faster than a general substring search.
int PosInLine(QStringView subStr, QStringView str)
{
    const qsizetype n = subStr.size();
    if (n == 0 || str.size() < n)
        return 0;
    const QStringView starts = str.first(str.size() - n + 1);
    const QChar first = subStr.front();
    const QStringView rest = subStr.sliced(1);
    for (qsizetype at = starts.indexOf(first); at >= 0; at = starts.indexOf(first, at + 1)) {
        if (str.sliced(at + 1, n - 1) == rest)
            return int(at + 1);
    }
    return 0;
}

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

// The read loop's state over one document.
class LineRewriter {
public:
    LineRewriter(GianJob& job, LineList& out) : job_(job), host_(job.window), out_(out) {}

    void Handle(const QString& line)
    {
        if (readOnlyFlg_) {
            if (line.contains(u'>'))
                readOnlyFlg_ = false; // the rest of the replaced tag: dropped
            else
                Keep(line);
            return;
        }

        const QString search = host_.SettingText(Setting::Search);
        if (const int searchPos = PosInLine(search, line); searchPos > 0) {
            out_.Add(RuleTag());
            // Only a tag left open on this line continues on the next ones. A ">" inside the
            // search text itself closes the tag as well.
            readOnlyFlg_ = line.indexOf(u'>', searchPos - 1) < 0;
            return;
        }

        if (const int spacingPos = PosInLine(kCellSpacing, line); spacingPos > 0) {
            RewriteCellSpacing(line, spacingPos);
            return;
        }

        if (PosInLine(kTempFolder, line) > 0) {
            QString repointed = StringReplace(line, kParentFolder, QString(), rfReplaceAll);
            repointed = StringReplace(repointed, kTempFolder, kHere, rfReplaceAll);
            Keep(repointed);
            return;
        }

        Keep(line);
    }

private:
    void Keep(const QString& line)
    {
        out_.Add(line);
        LinkCheck(line, 1, job_);
    }

    // Each rule setting is converted when a rule line needs it; the first that is not a whole
    // number ends the read phase with the conversion error.
    QString RuleTag() const
    {
        const int size = StrToInt(host_.SettingText(Setting::Size));
        const int width = StrToInt(host_.SettingText(Setting::Width));
        const int length = StrToInt(host_.SettingText(Setting::Length));
        return Format(kRuleTemplate, {size, width, length, host_.SettingText(Setting::Color)});
    }

    // The old value runs from "cellspacing=" up to the first blank of the line less its last
    // character. Without such a blank the old value is empty and the replace leaves the line as
    // it is; either way a rewritten line is not link-checked.
    void RewriteCellSpacing(const QString& line, int spacingPos)
    {
        QString oldString = Copy(line, spacingPos, int(line.size()) - spacingPos);
        const int blankPos = Pos(u" ", oldString);
        oldString = blankPos > 0 ? Copy(oldString, 1, blankPos - 1) : QString();
        if (oldString == kCellSpacingZero) {
            Keep(line);
            return;
        }
        const QString newString = kCellSpacing + host_.SettingText(Setting::Space);
        out_.Add(StringReplace(line, oldString, newString, rfIgnoreCase));
    }

    GianJob& job_;
    JobHost& host_;
    LineList& out_;
    bool readOnlyFlg_ = false;
};

// Reads, rewrites and writes back the document. Every error ends this phase and is logged in
// red by the caller; the document is only written once the whole read loop has run through.
void RewriteDocument(GianJob& job, const QString& fileName)
{
    DocumentLineReader reader;
    LineList sl;
    reader.Open(fileName);
    try {
        LineRewriter rewriter(job, sl);
        while (!reader.AtEnd())
            rewriter.Handle(reader.ReadLine());
    } catch (...) {
        // The error that ended the loop is the one worth reporting, not a failing close.
        try {
            reader.Close();
        } catch (const std::exception&) {
        }
        throw;
    }
    reader.Close();
    sl.SaveToFile(fileName, reader.encoding());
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
