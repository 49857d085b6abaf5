// Names that are bytes on POSIX systems, held in text without losing a byte.

#include "files/PathUtils.h"

#include "text/CodePage.h"

#include <algorithm>

namespace tarvelo {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // a byte b that is no part of UTF-8 is held as U+DC00 + b

// UTF-8 marks each byte after the first of a character with the top bits 10, so only 0x80 to 0xBF
// pass.
bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at p (1 to 4), or 0 when there is none.
int Utf8CharLength(const unsigned char* p, qsizetype left, char32_t& code)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        code = b;
        return 1;
    }
    // min is the smallest code that needs this many bytes; the check at the end uses it to turn
    // down overlong forms.
    int length = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        code = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        code = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        code = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before any following byte is read, so a character cut off at the end of the name
    // counts as malformed and nothing past the end is touched.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // C0 AF would give 0x2F, below min 0x80. ED B2 83 would give U+DC83, the very unit that holds
    // an escaped byte 0x83, and would go back as one byte instead of three; refused here, its
    // bytes are escaped one by one.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsEscapedByte(char16_t unit)
{
    // Bytes below 0x80 are characters by themselves and never escaped, so the range starts at
    // U+DC80.
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

void AppendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool HoldsEscapes(QStringView text)
{
    for (const QChar c : text) {
        if (IsEscapedByte(c.unicode()))
            return true;
    }
    return false;
}

// One name of a path, shown: in code page 932 when its bytes are characters there, else with
// each escaped byte as "%XX".
QString DisplayName(QStringView name)
{
    // The name's own bytes are decoded as a whole, not just the escaped ones: a byte that passed
    // as ASCII may be the second half of a two-byte character in code page 932.
    const QByteArray bytes = NativePath(name.toString());
    const AnsiDecoded decoded = AnsiDecode(bytes);
    if (decoded.valid)
        return decoded.text;
    QString shown;
    for (const QChar c : name) {
        if (IsEscapedByte(c.unicode()))
            shown += QStringLiteral("%%1").arg(int(c.unicode() - kEscapeBase), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

} // namespace

QByteArray NativePath(const QString& path)
{
    // Names without surrogates, nearly all of them, are plain UTF-8.
    const char16_t* units = reinterpret_cast<const char16_t*>(path.utf16());
    // With a surrogate present toUtf8 won't do: it would replace a lone one, and the escaped byte
    // would be lost.
    if (std::none_of(units, units + path.size(), [](char16_t u) { return QChar::isSurrogate(u); }))
        return path.toUtf8();

    QByteArray out;
    out.reserve(path.size());
    const char16_t* p = reinterpret_cast<const char16_t*>(path.utf16());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            // Pairs are tested before escapes because a low half can look like one: U+1F480 is
            // D83D DC80, and its DC80 must not become the byte 0x80.
            out += char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            AppendUtf8(out, QChar::surrogateToUcs4(u, p[i + 1]));
            ++i;
        } else if (IsEscapedByte(u)) {
            out += char(u - kEscapeBase);
        } else if (QChar::isSurrogate(u)) {
            AppendUtf8(out, 0xFFFD); // no name decodes to it
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// The inverse of NativePath. High surrogates are written only together with their low half, so an
// escape that follows never forms a pair with the unit before it.
QString PathFromNative(QByteArrayView native)
{
    QString text;
    text.reserve(native.size());
    const auto* p = reinterpret_cast<const unsigned char*>(native.data());
    const qsizetype n = native.size();
    for (qsizetype i = 0; i < n;) {
        char32_t code = 0;
        const int length = Utf8CharLength(p + i, n - i, code);
        if (length == 0) {
            // Only one byte is given up before decoding starts again, so E3 41 becomes U+DCE3 and
            // "A".
            text += QChar(char16_t(kEscapeBase + p[i]));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

QString DisplayPath(const QString& path)
{
    if (!HoldsEscapes(path))
        return path;
    QString shown;
    qsizetype start = 0;
    // Goes name by name, so that a valid UTF-8 name is not decoded anew because another folder of
    // the path holds escapes. A trailing "/" leaves an empty last name, which adds nothing.
    for (;;) {
        const qsizetype slash = path.indexOf(u'/', start);
        const QStringView name = QStringView(path).sliced(start, (slash < 0 ? path.size() : slash) - start);
        shown += HoldsEscapes(name) ? DisplayName(name) : name.toString();
        if (slash < 0)
            break;
        shown += u'/';
        start = slash + 1;
    }
    return shown;
}

} // namespace tarvelo
