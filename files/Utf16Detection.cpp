/*
 * Tells from a page's first bytes whether it is UTF-16. FindByteOrderMark answers for marked
 * files; LooksLikeUnmarkedUtf16 does not look for a mark itself, so it is meant for bytes where
 * none was found. It counts NUL bytes first and turns to the declared character set only when the
 * count does not decide.
 */
#include "files/Utf16Detection.h"

#include "files/DeclaredCharset.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace tarvelo {

namespace {

// The labels browsers take for UTF-16 of either byte order.
bool DeclaresUtf16(const DeclaredCharset& declared)
{
    static constexpr std::array<QByteArrayView, 9> kUtf16
        = {"utf-16",      "utf-16le", "utf-16be",        "unicode",  "unicodefeff",
           "unicodefffe", "ucs-2",    "iso-10646-ucs-2", "csunicode"};
    // The names in the list are lower case and are compared whole, so "UTF-16LE" matches but a
    // label with anything added does not.
    const QByteArray lower = declared.label.toLower();
    for (const QByteArrayView name : kUtf16) {
        if (lower == name)
            return true;
    }
    return false;
}

} // namespace

ByteOrderMark FindByteOrderMark(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return ByteOrderMark::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return ByteOrderMark::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return ByteOrderMark::Utf16Be;
    return ByteOrderMark::None;
}

qsizetype ByteOrderMarkSize(ByteOrderMark mark)
{
    switch (mark) {
    case ByteOrderMark::None:
        return 0;
    case ByteOrderMark::Utf8:
        return 3;
    case ByteOrderMark::Utf16Le:
    case ByteOrderMark::Utf16Be:
        return 2;
    }
    return 0;
}

bool LooksLikeUnmarkedUtf16(QByteArrayView head)
{
    head = head.first(qMin(head.size(), kCharsetDeclarationReach));
    if (!head.contains('\0'))
        return false;
    // An odd last byte is left out, so that even and odd positions are equally many.
    const qsizetype units = head.size() / 2;
    std::array<qsizetype, 2> nuls = {0, 0}; // at even and at odd positions
    for (qsizetype i = 0; i < 2 * units; ++i) {
        if (head[i] == '\0')
            ++nuls[size_t(i % 2)];
    }
    // ASCII characters have a NUL high byte, at odd positions in little-endian text and at even
    // ones in big-endian. "<html>" in little-endian is 6 units with 6 NULs at odd positions: 6 >=
    // 4 and 12 >= 6, so it counts as UTF-16.
    const qsizetype most = std::max(nuls[0], nuls[1]);
    if (most >= 4 && 2 * most >= units)
        return true;
    return DeclaresUtf16(FindDeclaredCharset(head));
}

QString UnmarkedUtf16Message(const QString& path)
{
    return QStringLiteral(
               "%1 は UTF-16（Unicode）で保存されているようですが、先頭のバイトオーダーマークがないため、"
               "読み込まずにそのままにしました。ワープロで開いて、Web ページとして保存し直してください。")
        .arg(path);
}

} // namespace tarvelo
