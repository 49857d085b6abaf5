/*
 * Checks how the encoding of a file is told from its first bytes: by a byte order mark, or without
 * one by its NUL bytes and a declared charset. Undeclared text counts as UTF-16 only with NULs
 * throughout; a declaration needs a NUL beside it, and neither a stray NUL nor the declaration is
 * enough alone.
 */
#include "files/Utf16Detection.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tarvelo;

namespace {

// No mark is put in front. U+3000 gives the bytes 00 30 in little endian and 30 00 in big endian.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low);
        out.append(bigEndian ? low : high);
    }
    return out;
}

// A literal with its NUL bytes, less the one that ends it.
template <qsizetype N> QByteArray Bytes(const char (&literal)[N])
{
    // N counts the closing NUL: "<p>\0" has N = 5 and gives 4 bytes. Without the length the array
    // would end at the first NUL inside.
    return QByteArray(literal, N - 1);
}

} // namespace

TEST(Utf16Detection, TellsUnmarkedUtf16FromCodePageText)
{
    const QString japanese = QStringLiteral("<p>議案　第１号</p>");
    struct Row {
        const char* name;
        QByteArray head;
        bool utf16;
    };
    const Row rows[] = {
        {"UTF-16LE markup", Utf16(QStringLiteral("<html>\r\n<body lang=JA>"), false), true},
        {"UTF-16BE markup", Utf16(QStringLiteral("<html>\r\n<body lang=JA>"), true), true},
        // Japanese text has no NUL bytes, but full-width blanks (U+3000) put NULs on the other side.
        {"UTF-16LE, mostly Japanese after the tag", Utf16(QStringLiteral("<p>") + japanese + japanese, false),
         true},
        {"code-page text", "<html><body><p>\x8B\x63\x88\xC4</p>", false},
        {"a NUL here and there", Bytes("<html>\0<body>\0<p>text</p>\0"), false},
        {"a short file with a NUL", Bytes("<p>\0"), false},
        {"UTF-16 declared, with a NUL", Bytes("<meta charset=utf-16><p>\0</p>"), true},
        {"unicode declared, with a NUL", Bytes("<meta charset=\"unicode\">\0"), true},
        {"UTF-16 declared, no NUL", "<meta charset=utf-16><p>a</p>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LooksLikeUnmarkedUtf16(row.head), row.utf16);
    }
}

TEST(Utf16Detection, FindsTheMark)
{
    EXPECT_EQ(FindByteOrderMark("\xFF\xFE<"), ByteOrderMark::Utf16Le);
    EXPECT_EQ(FindByteOrderMark(Bytes("\xFE\xFF\0<")), ByteOrderMark::Utf16Be);
    EXPECT_EQ(FindByteOrderMark("\xEF\xBB\xBF<"), ByteOrderMark::Utf8);
    // Half a mark is no mark.
    EXPECT_EQ(FindByteOrderMark("\xFF"), ByteOrderMark::None);
}
