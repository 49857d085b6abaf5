#include "links/YosanLinkCheck.h"

#include "common/CommonFunc.h"
#include "common/LineList.h"
#include "common/PathUtils.h"
#include "common/TextUtils.h"
#include "common/WebProbe.h"
#include "format/GianJob.h"
#include "format/RunLog.h"
#include "links/LinkCheck.h"

namespace tarvelo {

namespace {

const QString kYoushiki = QStringLiteral("様式");
// A form number is looked for on the "様式" line and the five lines after it.
constexpr int kFormNumberWindow = 6;

bool isBudget(const GianJob& job)
{
    return job.YosanOrKessan == job.window.SettingText(Setting::Yosan);
}

// The two characters before the line's first closing bracket, "]" or else "〕", as a number.
// False when the line holds neither bracket.
bool formNumberOnLine(const QString& line, int& number)
{
    int p = Pos(u"]", line);
    if (p == 0)
        p = Pos(u"\u3015", line);
    if (p == 0)
        return false;
    number = DecodeNedan(Copy(line, p - 2, 2));
    return true;
}

void logFormNumber(const LineList& sheet, int first, RunLog& log)
{
    const int last = std::min(first + kFormNumberWindow - 1, sheet.Count() - 1);
    for (int j = first; j <= last; ++j) {
        int number = 0;
        if (formNumberOnLine(sheet[j], number)) {
            log.Add(kYoushiki + IntToStr(number));
            return;
        }
    }
}

// The sheet's form-number line: its first line holding "様式", or -1. Every other line is
// link-checked.
int FormNumberLine(const LineList& sheet)
{
    for (int ii = 0; ii < sheet.Count(); ++ii) {
        if (AnsiPos(kYoushiki, sheet[ii]) > 0)
            return ii;
    }
    return -1;
}

// Starts the probes of the web links that the walk will check on this sheet, ahead.
void PrefetchSheetLinks(const LineList& sheet, int formNumberLine, WebProbe& probe)
{
    if (!probe.WantsPrefetch())
        return;
    for (int ii = 0; ii < sheet.Count(); ++ii) {
        if (ii != formNumberLine)
            PrefetchWebLink(sheet[ii], probe);
    }
}

} // namespace

void YosanLinkCheck(GianJob& job)
{
    const QString delim(PathDelim);
    const QString folder
        = job.GianFilePath + job.YosanOrKessan + delim + job.YosanFileNameOnly + QStringLiteral(".files");
    if (!DirectoryExists(folder))
        return;

    RunLog& log = job.window.Log();
    log.Add(isBudget(job) ? QStringLiteral("予算書のリンクチェックを開始します。")
                          : QStringLiteral("決算書のリンクチェックを開始します。"));
    job.YosanFilePath = folder + delim;

    LineList sheet;
    for (int fileNo = 1;; ++fileNo) {
        const QString sheetName = job.YosanFilePath + Format(QStringLiteral("sheet0%.2d.htm"), {fileNo});
        if (!FileExists(sheetName))
            break;
        sheet.LoadFromFile(sheetName);
        const int formNumberLine = FormNumberLine(sheet);
        PrefetchSheetLinks(sheet, formNumberLine, job.window.Probe());
        for (int ii = 0; ii < sheet.Count(); ++ii) {
            if (ii == formNumberLine)
                logFormNumber(sheet, ii, log);
            else
                LinkCheck(sheet[ii], 2, job);
        }
    }

    log.Add(isBudget(job) ? QStringLiteral("予算書のリンクチェックを完了しました。")
                          : QStringLiteral("決算書のリンクチェックを完了しました。"));
}

} // namespace tarvelo
