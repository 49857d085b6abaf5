/*
 * Builds the Japanese wording for the run log and for the window's tool tip. Each function makes
 * its text from its arguments and keeps nothing between calls, so the order of calls does not
 * matter here. Setting messages take box names and number ranges from the setting rules, and
 * ProblemDetail takes its reason from BrokenReasonText. Where several texts go into one sentence,
 * they are passed to a single arg call or joined with +, so that a percent sign in a path or link
 * is not read as a place marker.
 */
#include "job/Messages.h"

#include "files/PathUtils.h"
#include "job/SettingRules.h"
#include "text/TextUtils.h"

namespace tarvelo::messages {

QString FormattingStarted(const QString& fileName)
{
    return fileName + QStringLiteral("の整形を開始します。");
}

QString FormattingDone(const QString& fileName)
{
    return fileName + QStringLiteral("の整形が完了しました。");
}

QString CheckingStarted(const QString& fileName)
{
    return fileName + QStringLiteral("のチェックを開始します（書き換えはしません）。");
}

QString CheckingDone(const QString& fileName)
{
    return fileName + QStringLiteral("のチェックが完了しました。");
}

QString LeftoverCopyRemoved(const QString& fileName)
{
    return QStringLiteral("中断された実行が残した一時ファイル %1 を削除しました。").arg(fileName);
}

QString CharsetNotFollowed(const QString& fileName, const QString& label)
{
    // Both texts go in with one call: with .arg(fileName).arg(label), a file named "a%1.htm" would
    // take the label into its own name and leave %2 standing.
    return QStringLiteral("%1 は文字コード \"%2\" "
                          "を宣言していますが、この宣言には従わず、システムの文字コードで読みました。")
        .arg(fileName, label);
}

QString JobEnd()
{
    return QStringLiteral(" ");
}

QString WebCheckNotice()
{
    return QStringLiteral("外部リンクチェック中…");
}

LogText BrokenLink(const QString& link)
{
    // The link is handed over as a separate argument, not joined to the words before it, so
    // LogText can tell the two apart.
    return LogText(QStringLiteral("リンク切れ："), link);
}

QString FullWidthSpace(const QString& link)
{
    return QStringLiteral("全角スペースが含まれているため一部ブラウザでリンク切れになる可能性があります：")
        + link;
}

QString CaseMismatch(const QString& link, const QString& actualName)
{
    return QStringLiteral(
               "大文字・小文字が異なるため公開先ではリンク切れになります：%1（実際のファイル名：%2）")
        .arg(link, actualName);
}

QString LocalDiskPath(const QString& link)
{
    return QStringLiteral("公開先では参照できないローカルのパスです：") + link;
}

QString LinkFixed(const QString& link, const QString& fixedLink)
{
    // Links often hold escapes such as "%20"; joining with + copies them as they are, with no
    // marker replacement.
    return QStringLiteral("リンクを修正しました：") + link + QStringLiteral(" → ") + fixedLink;
}

QString LinkFixable(const QString& link, const QString& fixedLink)
{
    return QStringLiteral("修正できます：") + link + QStringLiteral(" → ") + fixedLink;
}

QString LinkFixesNotWritten(int count)
{
    return QStringLiteral("文書を書き換えなかったため、リンクの修正 %1 件は書き込まれていません。")
        .arg(count);
}

QString NotHtmlDocument(const QString& fileName)
{
    return QStringLiteral("%1 は HTML 文書ではないため、処理しませんでした。").arg(FullDisplayPath(fileName));
}

QString LinkLeavesDrop(const QString& fileName)
{
    return QStringLiteral("%1 はドロップした項目の外を指すリンクのため、処理しませんでした")
        .arg(FullDisplayPath(fileName));
}

QString NoWorkbookLinked(const QString& fileName, const QString& budgetFolder,
                         const QString& settlementFolder)
{
    return QStringLiteral("%1 は予算書フォルダ（%2）にも決算書フォルダ（%3）にもリンクしていません。"
                          "ワークブックのシートは確認していません。")
        .arg(fileName, budgetFolder, settlementFolder);
}

QString WorkbookOutsideFolders(const QString& page, const QString& firstSheet, const QString& folderName,
                               const QString& budgetFolder, const QString& settlementFolder)
{
    // %4 and %6 each stand twice, and arg fills both places with the same label. The seven
    // arguments are matched to the markers by position, so a change in their order must be made in
    // the text too.
    return QStringLiteral("リンク先 %1 はワークブックのページです（シート %2 があります）が、フォルダ %3 は"
                          "「%4」（%5）でも「%6」（%7）でもないため、そのシートは確認していません。"
                          "「%4」と「%6」の設定を確かめてください。")
        .arg(page, firstSheet, folderName, SettingLabel(Setting::BudgetFolder), budgetFolder,
             SettingLabel(Setting::SettlementFolder), settlementFolder);
}

QString SettingRefused(Setting setting, const QString& text)
{
    // The head is finished before any range is added. The range's markers belong to a literal of
    // their own, so a refused value such as "%1" stays in the message as typed.
    const QString head = QStringLiteral("「%1」の値 '%2' は使えません").arg(SettingLabel(setting), text);
    // A setting with a number range gets that hint; the colour hint is tried only without one, and
    // any other setting gets the bare sentence.
    if (const std::optional<SettingRange> range = RangeOfSetting(setting))
        return head + QStringLiteral("（%1～%2 の整数）").arg(range->minimum).arg(range->maximum);
    if (setting == Setting::RuleColor)
        return head + QStringLiteral("（#RRGGBB か色の名前）");
    return head;
}

QString WorkbookCheckStarted(bool budget)
{
    return budget ? QStringLiteral("予算書のリンクチェックを開始します。")
                  : QStringLiteral("決算書のリンクチェックを開始します。");
}

QString WorkbookCheckDone(bool budget)
{
    return budget ? QStringLiteral("予算書のリンクチェックを完了しました。")
                  : QStringLiteral("決算書のリンクチェックを完了しました。");
}

QString FormNumber(int number)
{
    // fromUtf16 without a length reads up to the terminating zero, which the marker's array has as
    // a string literal.
    return QString::fromUtf16(kFormMarker) + QString::number(number);
}

QString FragmentMissing(const QString& link)
{
    return QStringLiteral(
               "ページ内リンクの行き先がありません：%1（リンク先の見出しやブックマークが削除されたか、"
               "名前が変わっています。ワープロでリンクを作り直してください）")
        .arg(link);
}

QString PageFragmentMissing(const QString& link)
{
    return QStringLiteral(
               "リンク先のページに行き先がありません：%1（そのページの見出しやブックマークが削除されたか、"
               "名前が変わっています。ワープロでリンクを作り直してください）")
        .arg(link);
}

QString TooManyAnchors(int most)
{
    // The number shown is the limit that was passed, not how many were found.
    return QStringLiteral("ページ内リンクとその行き先が多すぎるため（%1 件を超えました）、"
                          "この文書のページ内リンクは確認していません。")
        .arg(most);
}

QString AnchorsUnknown(const QString& page, const QString& why)
{
    return QStringLiteral("%1 の中の行き先を確かめられないため、このページへのリンクの行き先は確認していません：%2")
        .arg(page, why);
}

QString TooManyPageAnchors(int most)
{
    // Has no closing full stop because it can stand as the reason after the colon in
    // AnchorsUnknown.
    return QStringLiteral("行き先の名前が多すぎます（%1 件を超えました）").arg(most);
}

QString WebLinksSkipped(int count)
{
    return QStringLiteral("外部リンク %1 件は確認していません（外部リンクを確認しない設定）").arg(count);
}

QString NothingReached(int hosts, bool proxy)
{
    // The two texts differ in what the user is told to look at: the proxy and its own connection,
    // or this computer's connection first.
    if (proxy)
        return QStringLiteral("外部リンクの %1 件のホストのどれにも、プロキシを通して接続できませんでした。"
                              "プロキシに接続できないか、プロキシがインターネットに接続できていません。"
                              "「外部リンクの設定」のプロキシと、ネットワークの接続を確かめてください。"
                              "各リンクの「リンク切れ」は、リンク先が壊れているとは限りません。")
            .arg(hosts);
    return QStringLiteral(
               "外部リンクの %1 件のホストのどれにも接続できませんでした。"
               "このパソコンはインターネットに接続できていない可能性があります。"
               "ネットワークの接続と、プロキシを通す必要がある場合は「外部リンクの設定」を確かめてください。"
               "各リンクの「リンク切れ」は、リンク先が壊れているとは限りません。")
        .arg(hosts);
}

LogText Caution(const LogText& finding)
{
    // The finding itself is const and stays unmarked; the caller gets the prefixed text as the
    // result.
    return finding.WithPrefix(QString::fromUtf16(kCautionMarker));
}

QString ProblemDetail(const LogFacts& facts)
{
    // The tests run from the most specific: a known reason wins whatever the line's kind, and the
    // kind counts only when the reason is None.
    if (facts.reason != BrokenReason::None) {
        const QString reason = BrokenReasonText(facts.reason, facts.httpStatus);
        // A redirect target goes on a second line below the reason: status 404 with location
        // "/new" gives "HTTP 404 が返されました", then "移動先：/new". Without a reason, a location is not
        // shown.
        if (facts.location.isEmpty())
            return reason;
        return reason + u'\n' + QStringLiteral("移動先：") + facts.location;
    }
    if (facts.kind == LogKind::FragmentMissing)
        return QStringLiteral("行き先の名前「%1」を持つ見出し・ブックマーク（id または a 要素の "
                              "name）がページにありません")
            .arg(facts.fragment);
    // An empty link would leave a bare label, so such a line falls through to the empty text.
    if ((facts.kind == LogKind::Refused || facts.kind == LogKind::Error) && !facts.link.isEmpty())
        return QStringLiteral("リンク：") + facts.link;
    return QString();
}

QString BrokenReasonText(BrokenReason reason, int httpStatus)
{
    // No default case, so that a compiler can warn about an enumerator added without a text. None
    // gives an empty text, while Unknown and a value outside the list reach the general answer
    // below.
    switch (reason) {
    case BrokenReason::None:
        return QString();
    case BrokenReason::NotFound:
        return QStringLiteral("ファイルが見つかりません");
    case BrokenReason::HttpStatus:
        // httpStatus is used in this case alone; for the other reasons its value does not matter.
        return QStringLiteral("HTTP %1 が返されました").arg(httpStatus);
    case BrokenReason::Timeout:
        return QStringLiteral("応答がなく時間切れになりました");
    case BrokenReason::Refused:
        return QStringLiteral("接続を拒否されました");
    case BrokenReason::NameNotFound:
        return QStringLiteral("ホスト名が見つかりません");
    case BrokenReason::Certificate:
        return QStringLiteral("サーバー証明書を確認できません");
    case BrokenReason::Tls:
        return QStringLiteral("暗号化通信を始められません");
    case BrokenReason::Connection:
        return QStringLiteral("接続できないか、接続が切れました");
    case BrokenReason::BadAnswer:
        return QStringLiteral("HTTP の応答として読めません");
    case BrokenReason::BadAddress:
        return QStringLiteral("問い合わせできないアドレスです");
    case BrokenReason::Proxy:
        return QStringLiteral("プロキシに接続できないか、プロキシがリンク先に接続できません");
    case BrokenReason::ProxyAuth:
        return QStringLiteral("プロキシがサインインを求めました（認証されませんでした）");
    case BrokenReason::Unknown:
        break;
    }
    return QStringLiteral("応答がありません");
}

} // namespace tarvelo::messages
