// The ANSI code page on Windows: the system's own conversion calls, which are what code
// page 932 means there (its substitute, best-fit and default characters included).

#include "text/CodePage.h"
#include "text/ByteSearch.h"

#include <windows.h>


namespace tarvelo {

// Read once: the code page the system reports when the program starts holds for the whole run.
int MachineCodePage()
{
    static const int codePage = int(GetACP());
    return codePage;
}

namespace {

// What the conversions need to know of the code page they use, kept per thread and worked out
// anew when the thread's code page changes.
struct CodePageTables {
    UINT codePage = 0;
    CPINFO info{};
    std::array<bool, 256> leads{};
};

std::array<bool, 256> LeadBytesOf(const CPINFO& info);

const CodePageTables& Tables()
{
    thread_local CodePageTables tables;
    const UINT codePage = UINT(AnsiCodePage());
    if (tables.codePage != codePage) {
        tables.codePage = codePage;
        tables.info = CPINFO{};
        if (!GetCPInfo(codePage, &tables.info))
            tables.info.MaxCharSize = 1;
        tables.leads = LeadBytesOf(tables.info);
    }
    return tables;
}

// Bytes to UTF-16 with the given flags; -1 when the system refuses (with MB_ERR_INVALID_CHARS:
// the bytes hold a sequence that is no character of the code page). Appended to text.
qsizetype Decode(UINT codePage, DWORD flags, QByteArrayView bytes, QString& text)
{
    if (bytes.isEmpty())
        return 0;
    const qsizetype at = text.size();
    // Code page 932 and the other ANSI code pages give at most one UTF-16 unit per byte.
    text.resize(at + bytes.size());
    const int len = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()),
                                        reinterpret_cast<wchar_t*>(text.data() + at), int(bytes.size()));
    if (len <= 0) {
        text.resize(at);
        return -1;
    }
    text.resize(at + len);
    return len;
}

std::array<bool, 256> LeadBytesOf(const CPINFO& info)
{
    std::array<bool, 256> leads{};
    // Pairs of inclusive ranges, ended by a pair of zeros.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
        for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b)
            leads[std::size_t(b)] = true;
    }
    return leads;
}

// The code page's substitute for a sequence that is no character, and the one pair of bytes
// that stands for that character itself (code page 932: U+30FB, 81 45).
constexpr char16_t kSubstitute = 0x30FB;
constexpr unsigned char kSubstituteBytes[2] = {0x81, 0x45};
// What Windows writes for a character the code page lacks and has no best fit for.
constexpr char kDefaultChar = '?';

void AppendEncoded(QByteArray& out, const char16_t* p, qsizetype n)
{
    const UINT codePage = Tables().codePage;
    const auto* wide = reinterpret_cast<const wchar_t*>(p);
    const int room = WideCharToMultiByte(codePage, 0, wide, int(n), nullptr, 0, nullptr, nullptr);
    if (room <= 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + room);
    const int len = WideCharToMultiByte(codePage, 0, wide, int(n), out.data() + at, room, nullptr, nullptr);
    out.resize(at + qMax(len, 0));
}

} // namespace

AnsiDecoded AnsiDecode(QByteArrayView bytes)
{
    if (IsAsciiOnly(bytes))
        return {QString::fromLatin1(bytes), true};
    const CodePageTables& tables = Tables();
    const UINT codePage = tables.codePage;
    const std::array<bool, 256>& leads = tables.leads;

    // Framed here rather than by the system: a lead byte followed by a byte that can be no trail
    // byte (below 0x40), or by nothing, is one substitute, and the next byte starts afresh. The
    // pieces between such lead bytes go to the system whole.
    AnsiDecoded decoded;
    decoded.text.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype pieceStart = 0;
    qsizetype substituteBytes = 0; // pairs that stand for the substitute character itself
    for (qsizetype i = 0; i < n; ++i) {
        if (!leads[b[i]])
            continue;
        if (i + 1 < n && b[i + 1] >= 0x40) {
            if (b[i] == kSubstituteBytes[0] && b[i + 1] == kSubstituteBytes[1])
                ++substituteBytes;
            ++i;
            continue;
        }
        Decode(codePage, 0, bytes.sliced(pieceStart, i - pieceStart), decoded.text);
        decoded.text.append(QChar(kSubstitute));
        decoded.valid = false;
        pieceStart = i + 1;
    }
    Decode(codePage, 0, bytes.sliced(pieceStart), decoded.text);
    // Every other substitute in the text stands for a pair that is no character.
    if (decoded.valid && decoded.text.count(QChar(kSubstitute)) != substituteBytes)
        decoded.valid = false;
    return decoded;
}

void AppendTextAsAnsi(QByteArray& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && p[j] < 0x80)
            ++j;
        if (j > i) {
            const qsizetype at = out.size();
            out.resize(at + (j - i));
            for (qsizetype k = i; k < j; ++k)
                out[at + (k - i)] = char(p[k]);
        }
        qsizetype k = j;
        while (k < n && p[k] >= 0x80 && !QChar::isHighSurrogate(p[k]))
            ++k;
        if (k > j)
            AppendEncoded(out, p + j, k - j);
        if (k < n && QChar::isHighSurrogate(p[k])) {
            // A character outside the BMP is one default character, as Windows writes it (a lone
            // surrogate goes to the system like any other unit).
            if (k + 1 < n && QChar::isLowSurrogate(p[k + 1])) {
                out.append(kDefaultChar);
                k += 2;
            } else {
                AppendEncoded(out, p + k, 1);
                ++k;
            }
        }
        i = k;
    }
}

std::array<bool, 256> AnsiLeadBytes()
{
    return Tables().leads;
}

int AnsiMaxCharSize()
{
    return int(Tables().info.MaxCharSize);
}

std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes)
{
    if (IsAsciiOnly(bytes))
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    // The system refuses ill-formed UTF-8 with this flag: stray continuations, truncated and
    // overlong sequences, encoded surrogates.
    if (Decode(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, text) < 0)
        return std::nullopt;
    return text;
}

} // namespace tarvelo
