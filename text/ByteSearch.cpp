#include "text/ByteSearch.h"
#include "text/Sse2.h"

#include <bit>
#include <cstring>

namespace tarvelo {

qsizetype FindBytes(QByteArrayView pattern, QByteArrayView bytes)
{
    const qsizetype m = pattern.size();
    const qsizetype n = bytes.size();
    if (m == 0 || n < m)
        return -1;
    const char* h = bytes.data();
    const char* p = pattern.data();
    if (m == 1) {
        const char* at = FindByte(h, h + n, p[0]);
        return at ? at - h : -1;
    }

    const qsizetype lastStart = n - m;
    qsizetype i = 0;
#ifdef TARVELO_HAVE_SSE2
    // Sixteen starts at a time: a start is a candidate when the pattern's first byte is there
    // and its last byte m - 1 further on. Both loads stay inside bytes.
    const __m128i first = _mm_set1_epi8(p[0]);
    const __m128i last = _mm_set1_epi8(p[m - 1]);
    auto block = [&](qsizetype at) -> qsizetype {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at + m - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
        for (; mask != 0; mask &= mask - 1) {
            const int bit = std::countr_zero(mask);
            if (std::memcmp(h + at + bit + 1, p + 1, size_t(m - 2)) == 0)
                return at + bit;
        }
        return -1;
    };
    // Sixty-four starts per round while there are that many: one test for the four blocks, as a
    // long stretch of a document holds no candidate at all.
    const auto candidates = [&](qsizetype at) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at + m - 1));
        return _mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last));
    };
    for (; i + 63 <= lastStart; i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(candidates(i), candidates(i + 16)),
                                         _mm_or_si128(candidates(i + 32), candidates(i + 48)));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        for (qsizetype at = i; at < i + 64; at += 16) {
            if (const qsizetype found = block(at); found >= 0)
                return found;
        }
    }
    for (; i + 15 <= lastStart; i += 16) {
        if (const qsizetype found = block(i); found >= 0)
            return found;
    }
    // The last starts as one more block that overlaps the ones before: the starts tested twice
    // held no match the first time, so a match here is still the first one.
    if (i <= lastStart && lastStart >= 15)
        return block(lastStart - 15);
#endif
    for (; i <= lastStart; ++i) {
        if (h[i] == p[0] && h[i + m - 1] == p[m - 1] && std::memcmp(h + i + 1, p + 1, size_t(m - 2)) == 0)
            return i;
    }
    return -1;
}

qsizetype FindUnits(QStringView pattern, QStringView text)
{
    const qsizetype m = pattern.size();
    const qsizetype n = text.size();
    if (m == 0 || n < m)
        return -1;
    const char16_t* h = text.utf16();
    const char16_t* p = pattern.utf16();
    // The units between the first and the last, once both agree.
    const auto middleAgrees = [&](qsizetype at) {
        return m < 3 || std::memcmp(h + at + 1, p + 1, size_t(m - 2) * sizeof(char16_t)) == 0;
    };

    const qsizetype lastStart = n - m;
    qsizetype i = 0;
#ifdef TARVELO_HAVE_SSE2
    // Eight starts at a time, as FindBytes does sixteen: each unit gives two bits of the mask.
    const __m128i first = _mm_set1_epi16(short(p[0]));
    const __m128i last = _mm_set1_epi16(short(p[m - 1]));
    auto block = [&](qsizetype at) -> qsizetype {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + at + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(
                            _mm_and_si128(_mm_cmpeq_epi16(atFirst, first), _mm_cmpeq_epi16(atLast, last))))
            & 0x5555u;
        for (; mask != 0; mask &= mask - 1) {
            const qsizetype start = at + std::countr_zero(mask) / 2;
            if (middleAgrees(start))
                return start;
        }
        return -1;
    };
    for (; i + 7 <= lastStart; i += 8) {
        if (const qsizetype found = block(i); found >= 0)
            return found;
    }
    if (i <= lastStart && lastStart >= 7)
        return block(lastStart - 7);
#endif
    for (; i <= lastStart; ++i) {
        if (h[i] == p[0] && h[i + m - 1] == p[m - 1] && middleAgrees(i))
            return i;
    }
    return -1;
}

qsizetype FindEitherUnit(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
#ifdef TARVELO_HAVE_SSE2
    const __m128i wantA = _mm_set1_epi16(short(a));
    const __m128i wantB = _mm_set1_epi16(short(b));
    // Sixteen units per round: the two blocks' answers packed into one byte per unit.
    for (; i + 16 <= n; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
        const __m128i hits
            = _mm_packs_epi16(_mm_or_si128(_mm_cmpeq_epi16(first, wantA), _mm_cmpeq_epi16(first, wantB)),
                              _mm_or_si128(_mm_cmpeq_epi16(second, wantA), _mm_cmpeq_epi16(second, wantB)));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0)
            return i + std::countr_zero(mask);
    }
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB))));
        if (mask != 0)
            return i + std::countr_zero(mask) / 2;
    }
#endif
    while (i < n && p[i] != a && p[i] != b)
        ++i;
    return i;
}

const char* FindByte(const char* from, const char* end, char byte)
{
    const char* p = from;
#ifdef TARVELO_HAVE_SSE2
    const __m128i want = _mm_set1_epi8(byte);
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, want)));
        if (mask != 0)
            return p + std::countr_zero(mask);
    }
#endif
    for (; p < end; ++p) {
        if (*p == byte)
            return p;
    }
    return nullptr;
}

const char* FindAnyOfThree(const char* from, const char* end, char a, char b, char c)
{
    const char* p = from;
#ifdef TARVELO_HAVE_SSE2
    const __m128i wantA = _mm_set1_epi8(a), wantB = _mm_set1_epi8(b), wantC = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i any
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB)),
                           _mm_cmpeq_epi8(block, wantC));
        const unsigned mask = unsigned(_mm_movemask_epi8(any));
        if (mask != 0)
            return p + std::countr_zero(mask);
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b || *p == c)
            return p;
    }
    return nullptr;
}

void FindEveryByte(char byte, QByteArrayView bytes, std::vector<const char*>& at)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
#ifdef TARVELO_HAVE_SSE2
    const __m128i want = _mm_set1_epi8(byte);
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, want))); mask != 0;
             mask &= mask - 1)
            at.push_back(p + std::countr_zero(mask));
    }
#endif
    for (; p < end; ++p) {
        if (*p == byte)
            at.push_back(p);
    }
}

bool IsAsciiOnly(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
        high |= quint8(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace tarvelo
