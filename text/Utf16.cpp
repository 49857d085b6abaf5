/*
 * Converts between UTF-16 bytes and the UTF-8 used internally. Going in, Convert pairs bytes into
 * units and PutUnit joins surrogates into code points; a leftover byte or high surrogate stays in
 * the object between calls, so pieces must arrive in order and Finish must come last. Going out,
 * the Append functions hold no state and write two bytes per unit.
 */
#include "text/Utf16.h"

#include <QString>
#include <QtEndian>

#include <utility>

namespace tarvelo {

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Returns the position after the one to four bytes written; U+20AC gives E2 82 AC.
char* PutCodePoint(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

char* Utf16ToUtf8::PutUnit(char16_t unit, char* out)
{
    // A waiting high surrogate is settled first: D83D then DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. Without a pair, the fault byte goes out and the new unit is still handled
    // below, so one call can write four bytes.
    if (highSurrogate_ != 0) {
        const char16_t high = std::exchange(highSurrogate_, char16_t(0));
        if (IsLowSurrogate(unit))
            return PutCodePoint(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00), out);
        *out++ = kUtf16FaultByte; // the high surrogate had no pair
    }
    if (IsHighSurrogate(unit)) {
        highSurrogate_ = unit;
        return out;
    }
    if (IsLowSurrogate(unit)) {
        *out++ = kUtf16FaultByte;
        return out;
    }
    return PutCodePoint(unit, out);
}

qsizetype Utf16ToUtf8::Convert(QByteArrayView in, char* out)
{
    char* const start = out;
    const auto* p = reinterpret_cast<const quint8*>(in.data());
    const auto* const end = p + in.size();
    const auto unitOf = [this](quint8 first, quint8 second) {
        return bigEndian_ ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    };
    // An empty piece leaves the kept byte waiting.
    if (haveOddByte_ && p < end) {
        haveOddByte_ = false;
        out = PutUnit(unitOf(oddByte_, *p++), out);
    }
    // ASCII, the bulk of any page's markup, goes straight through.
    for (; end - p >= 2; p += 2) {
        const char16_t unit = unitOf(p[0], p[1]);
        // With a high surrogate waiting, even ASCII takes the slow path, so that the fault byte
        // precedes it.
        if (unit < 0x80 && highSurrogate_ == 0)
            *out++ = char(unit);
        else
            out = PutUnit(unit, out);
    }
    if (p < end) {
        haveOddByte_ = true;
        oddByte_ = *p;
    }
    return out - start;
}

qsizetype Utf16ToUtf8::Finish(char* out)
{
    char* const start = out;
    // Clearing both leftovers makes a second call write nothing.
    if (std::exchange(highSurrogate_, char16_t(0)) != 0)
        *out++ = kUtf16FaultByte;
    if (std::exchange(haveOddByte_, false))
        *out++ = kUtf16FaultByte;
    return out - start;
}

void AppendUtf16(QStringView text, bool bigEndian, QByteArray& out)
{
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    // Taken after the resize, which may move the buffer.
    auto* dest = reinterpret_cast<uchar*>(out.data() + at);
    for (const QChar c : text) {
        if (bigEndian)
            qToBigEndian<quint16>(c.unicode(), dest);
        else
            qToLittleEndian<quint16>(c.unicode(), dest);
        dest += 2;
    }
}

void AppendUtf8AsUtf16(QByteArrayView utf8, bool bigEndian, QByteArray& out)
{
    AppendUtf16(QString::fromUtf8(utf8), bigEndian, out);
}

} // namespace tarvelo
