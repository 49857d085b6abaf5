#include "cli/JsonText.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARVELO_HAVE_SSE2 1
#endif

namespace tarvelo {

namespace {

// Whether a unit is written as the one byte it is: printable ASCII other than '"' and '\'.
bool IsPlainAscii(char16_t unit)
{
    return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\';
}

// The number of units from i on that IsPlainAscii takes, eight at a time where it can: a log
// line is mostly such text.
qsizetype PlainAsciiRun(const char16_t* p, qsizetype i, qsizetype n)
{
    const qsizetype start = i;
#ifdef TARVELO_HAVE_SSE2
    const __m128i below = _mm_set1_epi16(0x20);
    const __m128i above = _mm_set1_epi16(0x7f);
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Signed compares: units of 0x8000 and above count as below 0x20, which stops the run too.
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(units, below), _mm_cmpgt_epi16(units, above)),
                                          _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
        if (_mm_movemask_epi8(stop) != 0)
            break;
    }
#endif
    while (i < n && IsPlainAscii(p[i]))
        ++i;
    return i - start;
}

} // namespace

void AppendJsonString(std::string& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    out += '"';
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype run = PlainAsciiRun(p, i, n); run > 0) {
            const std::size_t at = out.size();
            out.resize(at + std::size_t(run));
            for (qsizetype k = 0; k < run; ++k)
                out[at + std::size_t(k)] = char(p[i + k]);
            i += run;
            continue;
        }
        const char16_t unit = p[i];
        if (unit < 0x80) {
            ++i;
            switch (unit) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[unit >> 4];
                out += hex[unit & 0xf];
            }
        } else if (unit < 0x800) {
            out += char(0xc0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3f));
            ++i;
        } else if (unit < 0xd800 || unit > 0xdfff) {
            out += char(0xe0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3f));
            out += char(0x80 | (unit & 0x3f));
            ++i;
        } else {
            // A surrogate: a pair, or one alone, as Qt's own conversion writes it.
            const qsizetype units = unit < 0xdc00 && i + 1 < n && p[i + 1] >= 0xdc00 && p[i + 1] <= 0xdfff ? 2 : 1;
            const QByteArray utf8 = text.sliced(i, units).toUtf8();
            out.append(utf8.constData(), std::size_t(utf8.size()));
            i += units;
        }
    }
    out += '"';
}

} // namespace tarvelo
