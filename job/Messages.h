#pragma once
// Every text that the jobs write to the run log, in one place.

#include "job/LogFacts.h"
#include "job/Settings.h"

#include <QString>

namespace tarvelo::messages {

// fileName is the document's full path as the job was given it.
QString FormattingStarted(const QString& fileName); // "...の整形を開始します。"
QString FormattingDone(const QString& fileName);    // "...の整形が完了しました。"
// The same two for a run that only checks and never rewrites.
QString CheckingStarted(const QString& fileName);
QString CheckingDone(const QString& fileName);
// A complete temporary copy that a killed run left beside the document, removed by this run.
QString LeftoverCopyRemoved(const QString& fileName);
// A document that declares a character set it is not read in: read in the system code page.
QString CharsetNotFollowed(const QString& fileName, const QString& label);
QString JobEnd(); // one blank: the line that closes a document's section

QString WebCheckNotice(); // "外部リンクチェック中…"
// The document's web links left unchecked, as the settings ask: "外部リンク n 件は確認していません（…）".
QString WebLinksSkipped(int count);
// A drop whose web probes reached no server on any of `hosts` hosts; `proxy`: through a proxy.
QString NothingReached(int hosts, bool proxy);
// The link stays a piece of its own (a link may be as long as its line).
LogText BrokenLink(const QString& link);
QString FullWidthSpace(const QString& link);
// A link that reaches its file only when upper and lower case are not told apart; actualName is
// the link as the names stand on disk.
QString CaseMismatch(const QString& link, const QString& actualName);
// A link to the clerk's own disk ("file:", a drive letter, a user's folders).
QString LocalDiskPath(const QString& link);
// An in-page link ("#name", as written) whose name no element of the document carries.
QString FragmentMissing(const QString& link);
// A link into another page of the folder ("page.htm#name", as written) whose name that page lacks.
QString PageFragmentMissing(const QString& link);
// A document with more in-page links and names than the anchor check keeps: none of them checked.
QString TooManyAnchors(int most);
// A page linked into with a fragment whose names are not known (why: the reader's reason, or
// TooManyPageAnchors): its links' fragments are not checked.
QString AnchorsUnknown(const QString& page, const QString& why);
QString TooManyPageAnchors(int most);
// A link fixed in the rewrite, as written before and after: "リンクを修正しました：旧 → 新".
QString LinkFixed(const QString& link, const QString& fixedLink);
// A fix not made (checking only, or a document left as it was): "修正できます：旧 → 新".
QString LinkFixable(const QString& link, const QString& fixedLink);
// The document was not rewritten after all, so the fixes logged for it are not in it.
QString LinkFixesNotWritten(int count);

// A "gian.htm" met in a folder walk that is a link leading out of the drop's items (or nowhere):
// "... はドロップした項目の外を指すリンクのため、処理しませんでした".
QString LinkLeavesDrop(const QString& fileName);

// A file given alone whose first bytes are no HTML: "... は HTML 文書ではないため、処理しませんでした。"
QString NotHtmlDocument(const QString& fileName);

// A value that the setting's rule refuses, naming the box and what it takes:
// "「幅」の値 'abc' は使えません（1～9999 の整数）", "「色」の値 '…' は使えません（#RRGGBB か色の名前）".
QString SettingRefused(Setting setting, const QString& text);

// A document that links into neither workbook folder: its workbooks' sheets went unchecked.
QString NoWorkbookLinked(const QString& fileName, const QString& budgetFolder,
                         const QString& settlementFolder);
// A linked page with a workbook's sheet pages beside it (firstSheet, from the page's folder) in a
// folder that neither folder setting names.
QString WorkbookOutsideFolders(const QString& page, const QString& firstSheet, const QString& folderName,
                               const QString& budgetFolder, const QString& settlementFolder);

QString WorkbookCheckStarted(bool budget);
QString WorkbookCheckDone(bool budget);
QString FormNumber(int number); // "様式12"
inline constexpr char16_t kFormMarker[] = u"様式";

// A caution: the finding after 「注意：」, the mark by which a reader of the text tells a caution
// (RunLog::AddCaution adds it).
LogText Caution(const LogText& finding);
inline constexpr char16_t kCautionMarker[] = u"注意：";

// Why a link is broken, in words for the window's tool tip ("HTTP 404 が返されました").
QString BrokenReasonText(BrokenReason reason, int httpStatus);
// What the window's tool tip tells of a problem or caution line: why its link is broken, or else the link as
// written when the line's text does not show it (a malformed link: "リンク：100%.htm").
QString ProblemDetail(const LogFacts& facts);

} // namespace tarvelo::messages
