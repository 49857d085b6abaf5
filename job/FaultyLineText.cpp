#include "job/FaultyLineText.h"

#include "text/AnsiExactCodes.h"
#include "text/CodePage.h"

#include <QByteArray>

#include <array>

namespace tarvelo {

namespace {

constexpr QChar kReplacement(0xFFFD);

QString AnsiTextShowingFaults(QByteArrayView bytes)
{
    const std::array<bool, 256> lead = AnsiLeadBytes(); // of the code page now in use
    const AnsiExactCodes* const codes = AnsiExactCodes::System();
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // Runs of bytes that decode exactly are taken whole.
        if (codes) {
            const qsizetype exact = codes->ExactPrefix(bytes.sliced(i));
            if (exact > 0) {
                codes->AppendDecoded(bytes.sliced(i, exact), text);
                i += exact;
                continue;
            }
        }
        const bool pair = lead[quint8(bytes[i])] && i + 1 < bytes.size();
        const qsizetype size = pair ? 2 : 1;
        const AnsiDecoded decoded = AnsiDecode(bytes.sliced(i, size));
        if (decoded.valid) {
            text += decoded.text;
            i += size;
        } else {
            text += kReplacement;
            // An ASCII byte after a lead byte is read again on its own.
            i += pair && quint8(bytes[i + 1]) >= 0x80 ? 2 : 1;
        }
    }
    return text;
}

} // namespace

QString TextShowingFaults(QByteArrayView bytes, DocumentEncoding encoding)
{
    if (IsUtf8(encoding))
        return QString::fromUtf8(bytes); // each ill-formed sequence becomes U+FFFD
    return AnsiTextShowingFaults(bytes);
}

QString FaultyLineText(QByteArrayView raw, DocumentEncoding encoding)
{
    QByteArray bytes(raw.data(), raw.size());
    bytes.removeIf([](char c) { return c == '\r'; });
    return TextShowingFaults(bytes, encoding);
}

} // namespace tarvelo
