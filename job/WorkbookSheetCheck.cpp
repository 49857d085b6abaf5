#include "job/WorkbookSheetCheck.h"

#include "text/Errors.h"

#include "files/LineList.h"
#include "files/PathUtils.h"
#include "files/WholeFile.h"
#include "job/BillJob.h"
#include "job/FaultyLineText.h"
#include "job/LinkCheck.h"
#include "job/Messages.h"
#include "job/RunLog.h"
#include "text/ByteSearch.h"
#include "text/CodePage.h"
#include "text/TextUtils.h"
#include "text/UrlDecode.h"
#include "web/WebProbe.h"

namespace tarvelo {

namespace {

const QString kFormMarker = QString::fromUtf16(messages::kFormMarker);
constexpr QStringView kHref = u"href=\"";
// A form number is looked for on the "様式" line and the five lines after it.
constexpr int kFormNumberWindow = 6;

bool isBudget(const BillJob& job, const QString& workbookFolder)
{
    return workbookFolder == job.host.Settings().text(Setting::BudgetFolder);
}

// The two characters before the line's first closing bracket, "]" or else "〕", as a number.
// False when the line holds neither bracket.
bool formNumberOnLine(const QString& line, int& number)
{
    qsizetype bracket = line.indexOf(u']');
    if (bracket < 0)
        bracket = line.indexOf(u'\u3015');
    if (bracket < 0)
        return false;
    // Near the line's start the two characters are taken from the start, the bracket among them.
    number = IntFromDigitsAndMinus(ClampedMid(line, bracket - 2, 2));
    return true;
}

void logFormNumber(const QList<QStringView>& sheet, int first, BillJob& job)
{
    const int last = std::min(first + kFormNumberWindow - 1, int(sheet.size()) - 1);
    for (int j = first; j <= last; ++j) {
        int number = 0;
        if (formNumberOnLine(sheet[j].toString(), number)) {
            job.Log(messages::FormNumber(number), LogKind::FormNumber);
            return;
        }
    }
}

// The sheet's form-number line: its first line holding "様式", or -1. Every other line is
// link-checked.
int FormNumberLine(const QList<QStringView>& sheet)
{
    for (int ii = 0; ii < int(sheet.size()); ++ii) {
        if (sheet[ii].contains(kFormMarker))
            return ii;
    }
    return -1;
}

// Starts the probes of the web links that the walk will check on this sheet, ahead.
void PrefetchSheetLinks(QStringView page, const QList<QStringView>& sheet, int formNumberLine,
                        WebProbe& probe)
{
    // A web link needs "://" or "%3": a page without ":" and "%" has none on any line.
    if (!probe.WantsPrefetch() || FindEitherUnit(page, 0, u':', u'%') == page.size())
        return;
    for (int ii = 0; ii < int(sheet.size()); ++ii) {
        if (ii != formNumberLine)
            PrefetchWebLink(sheet[ii], probe);
    }
}

// The text of a sheet page, loaded as LoadTextFile loads it; but where a page in the ANSI code page
// holds bytes that are no character, they are read as a browser reads them (U+FFFD) rather than as
// the code page's substitute "・", so that a link holding them shows them as faulty. Only a page
// whose text holds that substitute can hold such bytes, and only such a page is read twice.
QString LoadSheetPage(const QString& sheetName, TextFileEncoding& encoding)
{
    QString page = LoadTextFile(sheetName, &encoding);
    if (!page.contains(QChar(0x30FB)) || encoding.charset.kind == DeclaredCharsetKind::Utf8)
        return page;
    const AnsiCodePageScope codePage(encoding.codePage);
    const WholeFileRead read = ReadWholeFile(sheetName);
    if (!read)
        return page; // gone since: the page as it was loaded
    const QByteArray& bytes = read.bytes();
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
        || AnsiDecode(bytes).valid)
        return page;
    QString text = TextShowingFaults(bytes, DocumentEncoding::Ansi);
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul); // as LoadTextFile ends the text
    return text;
}

} // namespace

QString WorkbookSheetFolder(const BillJob& job, const QString& workbookFolder)
{
    const QString delim(kPathSeparator);
    return job.document.folder + workbookFolder + delim + job.document.linkedWorkbook
        + QStringLiteral(".files") + delim;
}

void CheckWorkbookSheets(BillJob& job, const QString& workbookFolder)
{
    const SheetPlace place{workbookFolder, WorkbookSheetFolder(job, workbookFolder)};
    if (!DirectoryExists(place.sheetFolder.chopped(1))) // without its last separator
        return;

    job.document.workbookWalked = true;
    job.Log(messages::WorkbookCheckStarted(isBudget(job, workbookFolder)), LogKind::WorkbookStart);

    // A page is read whole and its lines are looked at in place; the line being checked is
    // copied into the same text each time, so a page of many short lines costs no allocation per
    // line.
    QString page;
    QList<QStringView> sheet;
    QString line;
    for (int fileNo = 1;; ++fileNo) {
        const QString sheetName
            = place.sheetFolder + QStringLiteral("sheet0%1.htm").arg(fileNo, 2, 10, QChar(u'0'));
        if (!FileExists(sheetName))
            break;
        job.host.SheetPageStarted(sheetName);
        // A stopped walk does not claim to have completed.
        if (job.host.StopRequested())
            return;
        TextFileEncoding encoding;
        try {
            page = LoadSheetPage(sheetName, encoding);
        } catch (const NotARegularFile& e) {
            // A device or a pipe named like a sheet page is passed over; the next page is read.
            job.LogProblem(e.message(), LogKind::Error);
            continue;
        } catch (const UnmarkedUtf16& e) {
            // So is a page whose bytes cannot be read with certainty.
            job.LogProblem(e.message(), LogKind::Error);
            continue;
        }
        // The page's links are decoded in the encoding the page was read in.
        const AnsiCodePageScope codePage(encoding.codePage);
        const bool utf8Links
            = encoding.utf16 || (!encoding.marked && encoding.charset.kind == DeclaredCharsetKind::Utf8);
        const LinkTextSourceScope linkText(utf8Links ? LinkTextSource::Utf8 : LinkTextSource::CodePage);
        SplitLineViews(page, sheet);
        const int formNumberLine = FormNumberLine(sheet);
        if (job.host.Web().checkWeb)
            PrefetchSheetLinks(page, sheet, formNumberLine, job.host.Probe());
        // The check acts only on a line holding href=": the next one on the page is looked for
        // once from a line on, and the lines before it are not even copied. (No occurrence runs
        // over a line's end: a line break is no part of href=".)
        qsizetype nextHref = -1;
        for (int ii = 0; ii < int(sheet.size()); ++ii) {
            if (ii == formNumberLine) {
                logFormNumber(sheet, ii, job);
                continue;
            }
            const qsizetype lineStart = sheet[ii].data() - page.constData();
            if (nextHref < lineStart) {
                const qsizetype at = FindUnits(kHref, QStringView(page).sliced(lineStart));
                nextHref = at < 0 ? page.size() : lineStart + at;
            }
            if (nextHref >= lineStart + sheet[ii].size())
                continue;
            line.resize(0);
            line.append(sheet[ii]);
            if (std::optional<QString> workbook = CheckSheetLink(line, place, job))
                job.document.linkedWorkbook = *std::move(workbook);
        }
    }

    job.Log(messages::WorkbookCheckDone(isBudget(job, workbookFolder)), LogKind::WorkbookDone);
}

} // namespace tarvelo
