#pragma once
// Telling UTF-16 text from code-page bytes before a page is read. The word processor saves a page
// as "Unicode" in UTF-16 behind a byte-order mark; such a page read as code-page bytes would lose
// a byte at every line end when written back. A page that is UTF-16 without its mark cannot be
// read with certainty and is left alone.

#include <QByteArrayView>
#include <QString>

namespace tarvelo {

enum class ByteOrderMark {
    None,
    Utf8,    // EF BB BF
    Utf16Le, // FF FE
    Utf16Be, // FE FF
};

ByteOrderMark FindByteOrderMark(QByteArrayView bytes);
// How many bytes the mark takes (0 for None).
qsizetype ByteOrderMarkSize(ByteOrderMark mark);

// Whether a file without a byte-order mark holds UTF-16 all the same, told from its head (its
// first bytes, as many as a declaration is looked for in): at least half of the bytes at even or
// at odd positions are NUL (and at least four), as in UTF-16 markup of either byte order; or the head declares a
// UTF-16 character set and holds any NUL byte. A NUL here and there in code-page text is neither.
bool LooksLikeUnmarkedUtf16(QByteArrayView head);

// Why such a file was left alone, and what to do: 「… は UTF-16（Unicode）で保存されているようですが、
// …」, naming it by the path given.
QString UnmarkedUtf16Message(const QString& path);

} // namespace tarvelo
