#pragma once

namespace tarvelo {

// How a document's bytes are decoded and written back.
enum class DocumentEncoding {
    Ansi,    // the system ANSI code page, no byte-order mark
    Utf8Bom, // UTF-8 behind the byte-order mark EF BB BF, written back with the mark
};

} // namespace tarvelo
