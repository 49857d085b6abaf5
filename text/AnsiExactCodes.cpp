#include "text/AnsiExactCodes.h"

#include "text/ByteSearch.h"
#include "text/CodePage.h"
#include "text/Sse2.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace tarvelo {

namespace {

// Every two-byte code's entry, 0 until it is first needed; also that of every byte pair that starts
// with no lead byte, which is no code (known, not exact). Zero-filled static storage: a page of it is
// only touched when a code on it is met.
// Indexed by the two bytes as they stand in memory read as one 16-bit number, so that the scan finds
// a code's entry with a single load of its bytes.
std::uint32_t g_pairEntries[65536];

unsigned PairIndex(unsigned char lead, unsigned char trail)
{
    return std::endian::native == std::endian::little ? unsigned(trail) << 8 | lead : unsigned(lead) << 8 | trail;
}

unsigned PairIndexAt(const unsigned char* p)
{
    std::uint16_t two;
    std::memcpy(&two, p, 2);
    return two;
}

bool HasHighByte(std::uint64_t word)
{
    return (word & 0x8080808080808080ULL) != 0;
}

// The index of the first byte of 0x80 or above at or after i, or n.
qsizetype SkipAscii(const unsigned char* p, qsizetype i, qsizetype n)
{
#ifdef TARVELO_HAVE_SSE2
    for (; i + 16 <= n; i += 16) {
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        if (high != 0)
            return i + std::countr_zero(unsigned(high));
    }
#endif
    std::uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, p + i, 8), !HasHighByte(word)))
        i += 8;
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// The index of the first byte of 0x80 or above or CR at or after i, or n.
qsizetype SkipAsciiUpToCr(const unsigned char* p, qsizetype i, qsizetype n)
{
#ifdef TARVELO_HAVE_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int stop = _mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, cr));
        if (stop != 0)
            return i + std::countr_zero(unsigned(stop));
    }
#endif
    while (i < n && p[i] < 0x80 && p[i] != '\r')
        ++i;
    return i;
}

} // namespace

const AnsiExactCodes* AnsiExactCodes::System()
{
    // The table holds the system code page's answers; a thread converting in another code page
    // (a document that declares one) goes without it.
    const int codePage = SystemCodePage();
    if (AnsiCodePage() != codePage)
        return nullptr;
    static const int tableCodePage = codePage;
    static const AnsiExactCodes* const table = AnsiMaxCharSize() <= 2 ? new AnsiExactCodes() : nullptr;
    return codePage == tableCodePage ? table : nullptr;
}

AnsiExactCodes::AnsiExactCodes()
{
    const std::array<bool, 256> leads = AnsiLeadBytes();
    asciiExact_ = true;
    for (int b = 0; b < 256; ++b) {
        std::uint32_t entry = kKnown;
        if (leads[std::size_t(b)]) {
            entry |= kLead;
        } else {
            const QByteArray bytes(1, char(b));
            const AnsiDecoded decoded = AnsiDecode(bytes);
            if (decoded.valid && decoded.text.size() == 1 && TextToAnsi(decoded.text) == bytes)
                entry |= kExact | decoded.text.front().unicode();
        }
        single_[std::size_t(b)] = entry;
        if (b < 0x80 && entry != (kKnown | kExact | std::uint32_t(b)))
            asciiExact_ = false;
    }
}

// Works out a two-byte code's entry the first time it is met. Two threads meeting the same new
// code both store the same answer.
std::uint32_t AnsiExactCodes::LearnPair(unsigned char lead, unsigned char trail)
{
    const char raw[2] = {char(lead), char(trail)};
    const QByteArrayView bytes(raw, 2);
    const AnsiDecoded decoded = AnsiDecode(bytes);
    std::uint32_t entry = kKnown;
    // No code ends in a line break (none does in the code pages served here): a scan over whole
    // lines may then take every exact pair as lying within one line.
    const bool endsInLineBreak = trail == '\r' || trail == '\n';
    if (decoded.valid && decoded.text.size() == 1 && TextToAnsi(decoded.text) == bytes && !endsInLineBreak)
        entry |= kExact | decoded.text.front().unicode();
    std::atomic_ref<std::uint32_t>(g_pairEntries[PairIndex(lead, trail)]).store(entry, std::memory_order_relaxed);
    return entry;
}

inline std::uint32_t AnsiExactCodes::Pair(unsigned char lead, unsigned char trail)
{
    const std::uint32_t entry
        = std::atomic_ref<std::uint32_t>(g_pairEntries[PairIndex(lead, trail)]).load(std::memory_order_relaxed);
    if (entry & kExact) [[likely]]
        return entry;
    return entry != 0 ? entry : LearnPair(lead, trail);
}

// The end of the run of exact two-byte codes that starts at i: the first i + 2k at which the two
// bytes there are no exact code (the first of them no lead byte included, which is how a run of
// Japanese text gives way to ASCII) or fewer than two bytes are left. One table load per code: the
// entries of byte pairs that start with no lead byte are known not exact without asking the code
// page.
inline qsizetype AnsiExactCodes::PairRunEnd(const unsigned char* p, qsizetype i, qsizetype n) const
{
    const auto exactAt = [&](qsizetype at) {
        const std::uint32_t entry
            = std::atomic_ref<std::uint32_t>(g_pairEntries[PairIndexAt(p + at)]).load(std::memory_order_relaxed);
        if (entry & kExact) [[likely]]
            return true;
        return entry == 0 && (LearnBytePair(p[at], p[at + 1]) & kExact) != 0;
    };
    for (; i + 8 <= n; i += 8) {
        if (!exactAt(i))
            return i;
        if (!exactAt(i + 2))
            return i + 2;
        if (!exactAt(i + 4))
            return i + 4;
        if (!exactAt(i + 6))
            return i + 6;
    }
    while (i + 2 <= n && exactAt(i))
        i += 2;
    return i;
}

// The entry of a byte pair met for the first time by PairRunEnd.
std::uint32_t AnsiExactCodes::LearnBytePair(unsigned char first, unsigned char second) const
{
    if (single_[first] & kLead)
        return LearnPair(first, second);
    std::atomic_ref<std::uint32_t>(g_pairEntries[PairIndex(first, second)]).store(kKnown, std::memory_order_relaxed);
    return kKnown;
}

template <bool kWholeLines>
qsizetype AnsiExactCodes::Prefix(QByteArrayView bytes) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if constexpr (kWholeLines) {
            if (p[i] == '\r') {
                if (i + 1 >= n || p[i + 1] != '\n')
                    break; // a CR that is no line end, or whose next byte is not here
                if (asciiExact_) {
                    i += 2;
                    continue;
                }
            }
        }
        if (p[i] < 0x80 && asciiExact_) {
            // Runs of ASCII, sixteen or eight bytes at a time.
            i = kWholeLines ? SkipAsciiUpToCr(p, i + 1, n) : SkipAscii(p, i + 1, n);
            continue;
        }
        const std::uint32_t entry = single_[p[i]];
        if (entry & kExact) {
            ++i;
            continue;
        }
        if (!(entry & kLead))
            break;
        // A run of two-byte codes, as Japanese text mostly is. It ends on a byte that is no lead
        // byte (taken up again above) or on a lead byte whose code is not exact (the end).
        i = PairRunEnd(p, i, n);
        if (i < n && (single_[p[i]] & kLead))
            break;
    }
    return i;
}

qsizetype AnsiExactCodes::ExactPrefix(QByteArrayView bytes) const
{
    return Prefix<false>(bytes);
}

qsizetype AnsiExactCodes::ExactLinesPrefix(QByteArrayView bytes) const
{
    return Prefix<true>(bytes);
}

void AnsiExactCodes::AppendDecoded(QByteArrayView exactBytes, QString& out) const
{
    DecodeAt(exactBytes, out, out.size());
}

void AnsiExactCodes::Decode(QByteArrayView exactBytes, QString& out) const
{
    DecodeAt(exactBytes, out, 0);
}

void AnsiExactCodes::DecodeAt(QByteArrayView exactBytes, QString& out, qsizetype at) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(exactBytes.data());
    const qsizetype n = exactBytes.size();
    // Never more units than bytes. A text decoded afresh grows to what it needs, not half as much
    // again: a line may be megabytes long. (Appending keeps the usual growth.)
    if (at == 0 && out.capacity() < n)
        out.reserve(n);
    out.resize(at + n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
    char16_t* const begin = dst;
    for (qsizetype i = 0; i < n;) {
        if (asciiExact_ && p[i] < 0x80) {
            // Runs of ASCII, sixteen or eight bytes at a time: each byte is its own unit.
#ifdef TARVELO_HAVE_SSE2
            // All sixteen are widened; the units after a byte of 0x80 or above are written over
            // later (there is room: dst never runs ahead of i).
            const __m128i zero = _mm_setzero_si128();
            while (i + 16 <= n) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
                const unsigned high = unsigned(_mm_movemask_epi8(bytes));
                const int ascii = high != 0 ? std::countr_zero(high) : 16;
                i += ascii;
                dst += ascii;
                if (ascii < 16)
                    break;
            }
#endif
            std::uint64_t word;
            while (i + 8 <= n && (std::memcpy(&word, p + i, 8), !HasHighByte(word))) {
                for (int k = 0; k < 8; ++k)
                    dst[k] = char16_t(p[i + k]);
                dst += 8;
                i += 8;
            }
            // The rest of the run, as a line's last few bytes are.
            while (i < n && p[i] < 0x80)
                *dst++ = char16_t(p[i++]);
            if (i >= n)
                break;
        }
        const std::uint32_t entry = single_[p[i]];
        if (entry & kExact) {
            *dst++ = char16_t(entry);
            ++i;
        } else if (i + 1 < n) {
            *dst++ = char16_t(Pair(p[i], p[i + 1]));
            i += 2;
        } else {
            break; // not exact after all: the caller broke the contract
        }
    }
    if (dst - begin != n)
        out.resize(at + (dst - begin));
}

} // namespace tarvelo
