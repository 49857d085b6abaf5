/*
 * Words two refusals around a file's full path and trims the end of system error texts.
 */
#include "files/SystemErrors.h"

#include "files/PathUtils.h"

#include <QtGlobal>

namespace tarvelo {

QString NotRegularFileMessage(const QString& fileName)
{
    return QStringLiteral("%1 は通常のファイルではないため、処理しませんでした").arg(FullDisplayPath(fileName));
}

QString ChangedFileMessage(const QString& fileName)
{
    return QStringLiteral("%1 は処理中に変更されたため、書き換えませんでした").arg(FullDisplayPath(fileName));
}

QString TrimmedDescription(QString text)
{
    qsizetype n = text.size();
    // Walks back from the end, so periods inside the text stay: "A. B.\r\n" becomes "A. B", and a
    // text of nothing but such characters becomes empty.
    while (n > 0) {
        const QChar c = text.at(n - 1);
        if (c.unicode() <= 0x20 || c == QLatin1Char('.') || c == QChar(0x3002)) // 0x3002: "。"
            --n;
        else
            break;
    }
    text.truncate(n);
    return text;
}

} // namespace tarvelo
