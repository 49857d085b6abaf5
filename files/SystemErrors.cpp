#include "files/SystemErrors.h"

#include <QtGlobal>

namespace tarvelo {

QString TrimmedDescription(QString text)
{
    qsizetype n = text.size();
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
