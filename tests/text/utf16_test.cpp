#include "text/Utf16.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tarvelo;

namespace {

QByteArray Utf16Bytes(const QString& text, bool bigEndian)
{
    QByteArray out;
    AppendUtf8AsUtf16(text.toUtf8(), bigEndian, out);
    return out;
}

// Every byte of the input given in pieces of `step` bytes.
QByteArray ConvertInPieces(QByteArrayView in, bool bigEndian, qsizetype step)
{
    Utf16ToUtf8 convert(bigEndian);
    QByteArray out;
    for (qsizetype at = 0; at < in.size(); at += step) {
        const QByteArrayView piece = in.sliced(at, std::min(step, in.size() - at));
        const qsizetype old = out.size();
        out.resize(old + Utf16ToUtf8::MaxOutput(piece.size()));
        out.resize(old + convert.Convert(piece, out.data() + old));
    }
    const qsizetype old = out.size();
    out.resize(old + 4);
    out.resize(old + convert.Finish(out.data() + old));
    return out;
}

} // namespace

TEST(Utf16, ConvertsToUtf8AndBackInAnyPieces)
{
    // ASCII, Japanese, a character beyond the BMP (a surrogate pair), CR LF and U+0000.
    const QString text = QStringLiteral("<p>議案　𠮷野家</p>\r\n") + QChar(0) + QStringLiteral("ｱ");
    for (const bool bigEndian : {false, true}) {
        const QByteArray utf16 = Utf16Bytes(text, bigEndian);
        for (qsizetype step = 1; step <= 5; ++step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(ConvertInPieces(utf16, bigEndian, step), text.toUtf8());
        }
    }
}

TEST(Utf16, WhatIsNoCharacterBecomesAByteNoUtf8Holds)
{
    struct Row {
        const char* name;
        QByteArray littleEndian;
        QByteArray utf8;
    };
    const Row rows[] = {
        {"a high surrogate before a letter", QByteArray("\x3D\xD8\x41\x00", 4),
         "\xFF"
         "A"},
        {"a high surrogate at the end", QByteArray("\x41\x00\x3D\xD8", 4), "A\xFF"},
        {"a low surrogate alone", QByteArray("\x00\xDC\x41\x00", 4),
         "\xFF"
         "A"},
        {"an odd last byte", QByteArray("\x41\x00\x42", 3), "A\xFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (qsizetype step = 1; step <= 4; ++step)
            EXPECT_EQ(ConvertInPieces(row.littleEndian, false, step), row.utf8);
    }
}
