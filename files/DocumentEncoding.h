#pragma once

namespace tarvelo {

// How a document's bytes are decoded and written back.
enum class DocumentEncoding {
    Ansi,    // a code page (the system's, or 932 when the document declares it), no byte-order mark
    Utf8Bom, // UTF-8 behind the byte-order mark EF BB BF, written back with the mark
    Utf8,    // UTF-8 that the document declares, without a mark, written back without one
};

inline bool IsUtf8(DocumentEncoding encoding)
{
    return encoding != DocumentEncoding::Ansi;
}

} // namespace tarvelo
