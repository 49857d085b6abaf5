// What the code page's two platform halves share: built on their conversion in each direction.

#include "text/CodePage.h"

namespace tarvelo {

QByteArray TextToAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    AppendTextAsAnsi(out, text);
    return out;
}

QString AnsiRoundTrip(QStringView text)
{
    return AnsiDecode(TextToAnsi(text)).text;
}

QString AnsiRoundTrip(const QString& text)
{
    // ASCII units are written as their own bytes and those bytes decode to the same units.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return AnsiRoundTrip(QStringView(text));
    }
    return text;
}

} // namespace tarvelo
