#pragma once

namespace tarvelo {

// How a document's bytes are decoded and written back.
enum class DocumentEncoding {
    Ansi,    // a code page (the system's, or 932 when the document declares it), no byte-order mark
    Utf8Bom, // UTF-8 behind the byte-order mark EF BB BF, written back with the mark
    Utf8,    // UTF-8 that the document declares, without a mark, written back without one
    Utf16Le, // UTF-16 little-endian behind the mark FF FE, written back with the mark
    Utf16Be, // UTF-16 big-endian behind the mark FE FF, written back with the mark
};

// Whether the reader hands the document's lines over as UTF-8: a UTF-8 document, and a UTF-16
// one, which is read as UTF-8 and turned back into UTF-16 only when it is written.
inline bool IsUtf8(DocumentEncoding encoding)
{
    return encoding != DocumentEncoding::Ansi;
}

inline bool IsUtf16(DocumentEncoding encoding)
{
    return encoding == DocumentEncoding::Utf16Le || encoding == DocumentEncoding::Utf16Be;
}

} // namespace tarvelo
