#include "cli/JsonText.h"

#include "job/ShownText.h"

#include <cstring>

namespace tarvelo {

namespace {

// Whether a unit is written as the one byte it is: printable ASCII other than '"' and '\' (DEL
// is a control character).
bool IsPlainAscii(char16_t unit)
{
    return unit >= 0x20 && unit < 0x7f && unit != u'"' && unit != u'\\';
}

} // namespace

void AppendJsonUnits(std::string& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // Written in place: no unit takes more than six bytes ("\u202e"), a surrogate no more than three.
    const std::size_t at = out.size();
    out.resize(at + std::size_t(n) * 6);
    char* const begin = out.data() + at;
    char* d = begin;
    qsizetype i = 0;
    while (i < n) {
        const char16_t unit = p[i];
        if (IsPlainAscii(unit)) {
            *d++ = char(unit);
            ++i;
        } else if (unit == u'"' || unit == u'\\' || IsHiddenControl(unit)) {
            ++i;
            *d++ = '\\';
            switch (unit) {
            case u'"':
                *d++ = '"';
                break;
            case u'\\':
                *d++ = '\\';
                break;
            case u'\b':
                *d++ = 'b';
                break;
            case u'\f':
                *d++ = 'f';
                break;
            case u'\n':
                *d++ = 'n';
                break;
            case u'\r':
                *d++ = 'r';
                break;
            case u'\t':
                *d++ = 't';
                break;
            default:
                d[0] = 'u';
                d[1] = hex[unit >> 12];
                d[2] = hex[(unit >> 8) & 0xf];
                d[3] = hex[(unit >> 4) & 0xf];
                d[4] = hex[unit & 0xf];
                d += 5;
            }
        } else if (unit < 0x800) {
            d[0] = char(0xc0 | (unit >> 6));
            d[1] = char(0x80 | (unit & 0x3f));
            d += 2;
            ++i;
        } else if (unit < 0xd800 || unit > 0xdfff) {
            d[0] = char(0xe0 | (unit >> 12));
            d[1] = char(0x80 | ((unit >> 6) & 0x3f));
            d[2] = char(0x80 | (unit & 0x3f));
            d += 3;
            ++i;
        } else {
            // A surrogate: a pair, or one alone, as Qt's own conversion writes it.
            const qsizetype units = unit < 0xdc00 && i + 1 < n && p[i + 1] >= 0xdc00 && p[i + 1] <= 0xdfff ? 2 : 1;
            const QByteArray utf8 = text.sliced(i, units).toUtf8();
            std::memcpy(d, utf8.constData(), std::size_t(utf8.size()));
            d += utf8.size();
            i += units;
        }
    }
    out.resize(at + std::size_t(d - begin));
}

void AppendJsonString(std::string& out, QStringView text)
{
    out += '"';
    AppendJsonUnits(out, text);
    out += '"';
}

} // namespace tarvelo
