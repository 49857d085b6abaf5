#include "job/Messages.h"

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

QString JobEnd()
{
    return QStringLiteral(" ");
}

QString WebCheckNotice()
{
    return QStringLiteral("外部リンクチェック中…");
}

QString BrokenLink(const QString& link)
{
    return QStringLiteral("リンク切れ：") + link;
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
    return QString::fromUtf16(kFormMarker) + IntToStr(number);
}

QString ProblemDetail(const LogFacts& facts)
{
    if (facts.reason != BrokenReason::None)
        return BrokenReasonText(facts.reason, facts.httpStatus);
    if ((facts.kind == LogKind::Refused || facts.kind == LogKind::Error) && !facts.link.isEmpty())
        return QStringLiteral("リンク：") + facts.link;
    return QString();
}

QString BrokenReasonText(BrokenReason reason, int httpStatus)
{
    switch (reason) {
    case BrokenReason::None:
        return QString();
    case BrokenReason::NotFound:
        return QStringLiteral("ファイルが見つかりません");
    case BrokenReason::HttpStatus:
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
    case BrokenReason::Unknown:
        break;
    }
    return QStringLiteral("応答がありません");
}

} // namespace tarvelo::messages
