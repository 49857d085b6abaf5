#include "text/TextUtils.h"

#include "text/ByteSearch.h"
#include "text/Errors.h"

#include <QChar>
#include <QVarLengthArray>
#include <array>
#include <cstdint>
#include <cstring>

namespace tarvelo {

namespace {

// 0-based index of the first occurrence of needle in haystack at or after from, or -1.
// An exact code-unit comparison. The searches of the jobs run on short lines, many per document:
// eight starts are tested at once by the needle's first and last unit, which beats both a
// general substring search and a scan for the first unit alone on such lines.
qsizetype FindExact(QStringView needle, QStringView haystack, qsizetype from = 0)
{
    const qsizetype n = needle.size();
    if (n == 0 || haystack.isEmpty() || from < 0 || haystack.size() - from < n)
        return -1;
    const qsizetype at = FindUnits(needle, haystack.sliced(from));
    return at < 0 ? -1 : from + at;
}

// The upper case of one code unit, as one code unit: surrogates and units whose simple upper
// case lies outside the BMP stay as they are.
char16_t UpperUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? char16_t(unit - (u'a' - u'A')) : unit;
    const char32_t mapped = QChar::toUpper(char32_t(unit));
    return mapped <= 0xFFFF ? char16_t(mapped) : unit;
}

// Upper-case copy that keeps every position: each code unit maps to exactly one code unit. Kept
// on the stack: a pattern is short and is made again for every replace.
using UpperUnits = QVarLengthArray<char16_t, 64>;
void UpperPerCodeUnit(QStringView text, UpperUnits& upper)
{
    upper.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        upper[i] = UpperUnit(text[i].unicode());
}

// For each ASCII unit, whether some unit of 0x80 or above has it as its upper case (the dotless i
// has "I"). Worked out once, on the first search that ignores case.
const std::array<bool, 128>& AsciiUpperOfOtherUnits()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
            const char16_t upper = UpperUnit(char16_t(unit));
            if (upper < 0x80)
                t[upper] = true;
        }
        return t;
    }();
    return table;
}

// FindExact on the upper-case copies of haystack and of a needle already in upper case, without
// making the haystack's copy. An ASCII unit can only match the needle's first unit as that unit
// or its lower case; other units are compared in full, unless no unit of 0x80 or above has an
// ASCII first unit as its upper case, when the two ASCII units are looked for eight at a time.
qsizetype FindUpperCased(QStringView upperNeedle, QStringView haystack, qsizetype from)
{
    const qsizetype n = upperNeedle.size();
    const char16_t first = upperNeedle[0].unicode();
    const char16_t firstLower = first >= u'A' && first <= u'Z' ? char16_t(first + (u'a' - u'A')) : first;
    const bool onlyAsciiStarts = first < 0x80 && !AsciiUpperOfOtherUnits()[first];
    for (qsizetype at = from; at + n <= haystack.size(); ++at) {
        if (onlyAsciiStarts) {
            at = FindEitherUnit(haystack, at, first, firstLower);
            if (at + n > haystack.size())
                break;
        }
        const char16_t unit = haystack[at].unicode();
        if (unit < 0x80 && unit != first && unit != firstLower)
            continue;
        qsizetype k = 0;
        while (k < n && UpperUnit(haystack[at + k].unicode()) == upperNeedle[k].unicode())
            ++k;
        if (k == n)
            return at;
    }
    return -1;
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<int> ParseWholeNumber(QStringView text)
{
    // The conversion reads a text only up to its first U+0000.
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text = text.first(nul);

    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    if (i >= n)
        return std::nullopt; // empty text, a lone sign or a prefix without digits

    if (hex) {
        std::uint32_t value = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int digit = HexDigitValue(text[i].unicode());
            if (digit < 0)
                return std::nullopt;
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = (value << 4) | std::uint32_t(digit);
        }
        // The 32 bits are the signed value; a "-" negates it in the same 32 bits.
        if (negative)
            value = std::uint32_t(0) - value;
        return static_cast<int>(value);
    }

    // Decimal: accumulate the magnitude, stopping as soon as it leaves the range.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!IsAsciiDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

qsizetype IndexOf(QStringView needle, QStringView text, qsizetype from)
{
    return FindExact(needle, text, from);
}

QString ClampedMid(const QString& s, qsizetype from, qsizetype count)
{
    const qsizetype start = qMax<qsizetype>(from, 0);
    if (count <= 0 || start >= s.size())
        return QString();
    return s.mid(start, qMin(count, s.size() - start));
}

QString Replaced(const QString& source, QStringView before, QStringView after, Qt::CaseSensitivity cs,
                 Occurrences which)
{
    if (before.isEmpty() || source.isEmpty())
        return source;

    // Ignoring case, the search compares the upper cases of both texts, unit by unit.
    const bool ignoreCase = cs == Qt::CaseInsensitive;
    UpperUnits upper;
    if (ignoreCase)
        UpperPerCodeUnit(before, upper);
    const QStringView pattern = ignoreCase ? QStringView(upper.constData(), upper.size()) : before;
    const auto find = [&](qsizetype from) {
        return ignoreCase ? FindUpperCased(pattern, source, from) : FindExact(pattern, source, from);
    };

    qsizetype found = find(0);
    if (found < 0)
        return source;

    // The places first, then the result made at its size in one go.
    QVarLengthArray<qsizetype, 16> places;
    while (found >= 0) {
        places.append(found);
        if (which == Occurrences::First)
            break;
        found = find(found + pattern.size());
    }
    QString result(source.size() + places.size() * (after.size() - pattern.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* const in = reinterpret_cast<const char16_t*>(source.constData());
    const auto copy = [&out](const char16_t* from, qsizetype count) {
        if (count > 0)
            std::memcpy(out, from, size_t(count) * sizeof(char16_t));
        out += count;
    };
    qsizetype rest = 0;
    for (const qsizetype place : places) {
        copy(in + rest, place - rest);
        copy(after.utf16(), after.size());
        rest = place + pattern.size();
    }
    copy(in + rest, source.size() - rest);
    return result;
}

int WholeNumber(const QString& text)
{
    if (const std::optional<int> value = ParseWholeNumber(text))
        return *value;
    throw NotAWholeNumber(u'\'' + text + QStringLiteral("' は整数ではありません"));
}

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

int IntFromDigitsAndMinus(const QString& source)
{
    QString kept;
    kept.reserve(source.size());
    for (const QChar c : source) {
        const char16_t unit = c.unicode();
        if (unit == u'-' || (unit >= u'0' && unit <= u'9'))
            kept.append(c);
    }
    return ParseWholeNumber(kept).value_or(0);
}

qsizetype IndexAfterCharacter(QStringView needle, QStringView text, qsizetype at)
{
    if (at < 0)
        return FindExact(needle, text);

    // The first candidate: the unit after `at`, or after the whole surrogate pair whose first
    // half sits at `at`.
    const qsizetype length = text.size();
    qsizetype from = at + 1;
    if (at < length && text[at].isHighSurrogate())
        ++from;
    if (from >= length || needle.isEmpty())
        return -1;

    // The searched text ends at the first U+0000 at or after the start: for one unit, whichever of
    // the two comes first tells.
    if (needle.size() == 1) {
        const char16_t unit = needle.front().unicode();
        const qsizetype found = FindEitherUnit(text, from, u'\0', unit);
        return unit != u'\0' && found < length && text[found] == unit ? found : -1;
    }
    const QStringView searched = text.first(FindEitherUnit(text, from, u'\0', u'\0'));
    if (from >= searched.size())
        return -1;
    return FindExact(needle, searched, from);
}

} // namespace tarvelo
