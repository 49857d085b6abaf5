#pragma once
// UTF-16 documents ("Unicode" saves of the word processor) are handled as UTF-8 inside: they are
// read through Utf16ToUtf8, so that the line rules and the link check see the same bytes as in a
// UTF-8 document, and the rewritten lines are turned back into UTF-16 by Utf8ToUtf16.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace tarvelo {

// The byte that stands in the UTF-8 stream for UTF-16 that is no character (a lone surrogate, an
// odd last byte). It never occurs in well-formed UTF-8, so the strict decoding of the line that
// holds it fails as for any other faulty byte.
inline constexpr char kUtf16FaultByte = '\xFF';

// Converts UTF-16 bytes to UTF-8 piece by piece: a unit or a surrogate pair split between two
// pieces is kept until the next one.
class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(bool bigEndian) : bigEndian_(bigEndian) {}

    // The most bytes Convert can write for `inputBytes` more bytes of input.
    static qsizetype MaxOutput(qsizetype inputBytes) { return (inputBytes + 3) / 2 * 3 + 4; }

    // Converts `in`, writing to `out` (room for MaxOutput(in.size()) bytes); returns how many bytes
    // were written.
    qsizetype Convert(QByteArrayView in, char* out);
    // At the end of the input: what was kept back (an odd byte, a high surrogate alone) becomes
    // kUtf16FaultByte. Returns how many bytes were written (at most 2).
    qsizetype Finish(char* out);

private:
    char* PutUnit(char16_t unit, char* out);

    bool bigEndian_;
    bool haveOddByte_ = false;
    quint8 oddByte_ = 0;
    char16_t highSurrogate_ = 0; // a high surrogate waiting for its pair; 0: none
};

// Text as UTF-16 in the byte order asked for, appended to `out`.
void AppendUtf16(QStringView text, bool bigEndian, QByteArray& out);

// Well-formed UTF-8 as UTF-16 in the byte order asked for, appended to `out`. A byte that is no
// character in UTF-8 becomes U+FFFD (callers write only text that was decoded strictly).
void AppendUtf8AsUtf16(QByteArrayView utf8, bool bigEndian, QByteArray& out);

} // namespace tarvelo
