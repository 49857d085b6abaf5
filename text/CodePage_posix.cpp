// The system ANSI code page through ICU (Linux and other POSIX systems).

#include "text/CodePage.h"
#include "text/ByteSearch.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace tarvelo {

// The code page of the Japanese Windows systems the documents come from.
int MachineCodePage()
{
    return 932;
}

namespace {

// What Windows shows for a byte sequence that is not a character of code page 932 (its
// "Unicode default character" for that code page).
constexpr UChar kSubstitute = 0x30FB; // KATAKANA MIDDLE DOT
// What Windows writes for a character that code page 932 lacks and has no best fit for.
constexpr char kDefaultChar = '?';
// Room for decoding kept per thread between calls (a long line's worth).
constexpr size_t kScratchKept = 1 << 20;

// Single bytes that ICU's table of code page 932 leaves out but Windows maps to characters of
// their own, both ways: 0x80 to U+0080, 0xA0 to U+F8F0 and 0xFD, 0xFE, 0xFF to U+F8F1..U+F8F3.
// 0 for every other byte.
UChar WindowsSingleByte(quint8 byte)
{
    switch (byte) {
    case 0x80:
        return 0x0080;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
        return 0xF8F1;
    case 0xFE:
        return 0xF8F2;
    case 0xFF:
        return 0xF8F3;
    default:
        return 0;
    }
}

// One converter per thread, opened on first use: a converter holds state and is not safe to
// share, and opening one per call would cost more than converting a typical line.
struct ThreadConverter {
    UConverter* cnv = nullptr;
    bool invalidSeen = false;
    // ICU's code page 932 table comes from an IBM one that swaps three control codes
    // (0x1A <-> U+001C, 0x1C <-> U+007F, 0x7F <-> U+001A); Windows maps them to themselves.
    bool swapsControls = false;
    int maxBytesPerUnit = 2;
    std::u16string scratch; // decoded text before it is copied out at its exact size
    const int codePage;

    explicit ThreadConverter(int page) : codePage(page)
    {
        UErrorCode err = U_ZERO_ERROR;
        if (codePage == 932) {
            cnv = ucnv_open("windows-31j", &err);
            swapsControls = true;
        } else {
            cnv = ucnv_open(("windows-" + std::to_string(codePage)).c_str(), &err);
            if (U_FAILURE(err)) {
                err = U_ZERO_ERROR;
                cnv = ucnv_open(("cp" + std::to_string(codePage)).c_str(), &err);
            }
        }
        if (U_FAILURE(err) || !cnv)
            throw std::runtime_error("no converter for the system code page");
        ucnv_setToUCallBack(cnv, OnInvalidBytes, this, nullptr, nullptr, &err);
        ucnv_setFallback(cnv, true); // best-fit characters when encoding
        ucnv_setSubstChars(cnv, &kDefaultChar, 1, &err);
        if (codePage == 932)
            ucnv_setFromUCallBack(cnv, OnUnmappable, this, nullptr, nullptr, &err);
        maxBytesPerUnit = ucnv_getMaxCharSize(cnv);
    }
    ~ThreadConverter() { ucnv_close(cnv); }
    ThreadConverter(const ThreadConverter&) = delete;
    ThreadConverter& operator=(const ThreadConverter&) = delete;

    static void OnInvalidBytes(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits,
                               int32_t length, UConverterCallbackReason reason, UErrorCode* err)
    {
        if (reason > UCNV_IRREGULAR)
            return; // reset, close, clone: nothing to substitute
        auto* self = static_cast<ThreadConverter*>(const_cast<void*>(context));
        *err = U_ZERO_ERROR;
        if (self->swapsControls && length == 1) {
            if (const UChar mapped = WindowsSingleByte(quint8(codeUnits[0]))) {
                ucnv_cbToUWriteUChars(args, &mapped, 1, 0, err);
                return;
            }
        }
        self->invalidSeen = true;
        ucnv_cbToUWriteUChars(args, &kSubstitute, 1, 0, err);
    }

    // Characters that Windows writes as the single bytes of WindowsSingleByte; the rest become
    // the default character, as without this callback.
    static void OnUnmappable(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                             UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* err)
    {
        if (reason > UCNV_IRREGULAR)
            return;
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (WindowsSingleByte(quint8(b)) == codePoint) {
                *err = U_ZERO_ERROR;
                const char byte = char(b);
                ucnv_cbFromUWriteBytes(args, &byte, 1, 0, err);
                return;
            }
        }
        UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, nullptr, 0, codePoint, reason, err);
    }
};

// The thread's converter for the code page it now uses; opened anew when that changes.
ThreadConverter& Converter()
{
    thread_local std::unique_ptr<ThreadConverter> converter;
    const int codePage = AnsiCodePage();
    if (!converter || converter->codePage != codePage)
        converter = std::make_unique<ThreadConverter>(codePage);
    return *converter;
}

// Undoes ICU's control-code swap (see ThreadConverter) on decoded text.
void UnswapControls(QString& text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0x1C:
            c = QChar(0x1A);
            break;
        case 0x7F:
            c = QChar(0x1C);
            break;
        case 0x1A:
            c = QChar(0x7F);
            break;
        default:
            break;
        }
    }
}

// The number of ASCII units at the start of p[0..n).
qsizetype AsciiRun(const char16_t* p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// ASCII units as their own bytes.
void AppendAscii(QByteArray& out, const char16_t* p, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    char* dst = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = char(p[i]);
}

void AppendEncoded(QByteArray& out, ThreadConverter& conv, const char16_t* p, qsizetype n)
{
    const qsizetype at = out.size();
    qsizetype room = n * conv.maxBytesPerUnit;
    for (;;) {
        out.resize(at + room);
        UErrorCode err = U_ZERO_ERROR;
        const int32_t len = ucnv_fromUChars(conv.cnv, out.data() + at, int32_t(room),
                                            reinterpret_cast<const UChar*>(p), int32_t(n), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            room = len;
            continue;
        }
        out.resize(at + (U_FAILURE(err) ? 0 : len));
        return;
    }
}

} // namespace

AnsiDecoded AnsiDecode(QByteArrayView bytes)
{
    if (IsAsciiOnly(bytes))
        return {QString::fromLatin1(bytes), true};

    ThreadConverter& conv = Converter();
    // Decoded into the thread's scratch buffer first, so that the text itself is allocated at its
    // exact size: a document's lines are all kept in memory until it is written back.
    // Code page 932 gives at most one UTF-16 unit per byte, substitutes included.
    std::u16string& scratch = conv.scratch;
    int32_t len = 0;
    for (qsizetype room = bytes.size();;) {
        if (qsizetype(scratch.size()) < room)
            scratch.resize(size_t(room));
        conv.invalidSeen = false;
        UErrorCode err = U_ZERO_ERROR;
        len = ucnv_toUChars(conv.cnv, reinterpret_cast<UChar*>(scratch.data()), int32_t(room), bytes.data(),
                            int32_t(bytes.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            room = len;
            continue;
        }
        if (U_FAILURE(err))
            len = 0;
        break;
    }
    QString text(reinterpret_cast<const QChar*>(scratch.data()), len);
    if (scratch.size() > kScratchKept)
        std::u16string().swap(scratch); // a whole sheet page was decoded: give the room back
    if (conv.swapsControls)
        UnswapControls(text);
    return {std::move(text), !conv.invalidSeen};
}

void AppendTextAsAnsi(QByteArray& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype j = i + AsciiRun(p + i, n - i);
        if (j > i)
            AppendAscii(out, p + i, j - i);
        qsizetype k = j;
        while (k < n && p[k] >= 0x80)
            ++k;
        if (k > j)
            AppendEncoded(out, Converter(), p + j, k - j);
        i = k;
    }
}

std::array<bool, 256> AnsiLeadBytes()
{
    std::array<bool, 256> leads{};
    UBool starters[256] = {};
    UErrorCode err = U_ZERO_ERROR;
    ucnv_getStarters(Converter().cnv, starters, &err);
    if (U_SUCCESS(err)) {
        for (int b = 0; b < 256; ++b)
            leads[std::size_t(b)] = starters[b];
    }
    return leads; // a converter that is not multi-byte has none
}

int AnsiMaxCharSize()
{
    return Converter().maxBytesPerUnit;
}

std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes)
{
    if (IsAsciiOnly(bytes))
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized); // never more UTF-16 units than bytes
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(text.data()), int32_t(text.size()), &len, bytes.data(),
                  int32_t(bytes.size()), &err);
    if (U_FAILURE(err))
        return std::nullopt;
    text.resize(len);
    return text;
}

} // namespace tarvelo
