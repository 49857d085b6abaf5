#pragma once
// The character set a document declares in its head, as a browser finds it before it has decoded
// anything: in the first 1024 bytes, `<meta charset=...>` or the charset parameter of
// `<meta http-equiv=Content-Type content="text/html; charset=...">`, read as bytes, letters of
// either case, the value quoted or not. The first such declaration counts.

#include <QByteArray>
#include <QByteArrayView>

namespace tarvelo {

// How far into a document a declaration is looked for.
inline constexpr qsizetype kCharsetDeclarationReach = 1024;

enum class DeclaredCharsetKind {
    None,        // no declaration in reach
    ShiftJis,    // a name of code page 932 (shift_jis, sjis, windows-31j, cp932, ...)
    Utf8,        // utf-8 or utf8
    Unsupported, // some other character set: the document is read as if it declared none
};

struct DeclaredCharset {
    DeclaredCharsetKind kind = DeclaredCharsetKind::None;
    QByteArray label; // as written, for the note on a declaration that is not followed
};

// The declaration in head (only its first kCharsetDeclarationReach bytes are looked at).
DeclaredCharset FindDeclaredCharset(QByteArrayView head);

} // namespace tarvelo
