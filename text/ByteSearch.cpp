#include "text/ByteSearch.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARVELO_HAVE_SSE2 1
#endif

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
        const void* at = std::memchr(h, p[0], size_t(n));
        return at ? static_cast<const char*>(at) - h : -1;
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

} // namespace tarvelo
