/*
 * Holds the table of exact codes to the converter, which serves as the reference. A code is exact
 * when AnsiDecode accepts it and TextToAnsi gives the same bytes back. The first test asks this
 * code by code; the other two check how many bytes at the front of a longer string are exact,
 * within one line and over several.
 */
#include "text/AnsiExactCodes.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

using namespace tarvelo;

namespace {

QByteArray Hex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex(' ');
}

} // namespace

// The table must say "exact" for exactly the codes that survive AnsiDecode then TextToAnsi, and
// give the text AnsiDecode gives; asked of every single byte and every two-byte code.
TEST(CodePageExact, AgreesWithTheConverterOnEveryCode)
{
    const AnsiExactCodes* codes = AnsiExactCodes::System();
    ASSERT_NE(codes, nullptr);
    // An ASSERT inside the lambda leaves only the lambda, so the loops below go on to the next
    // code after a mismatch.
    auto check = [&](const QByteArray& bytes) {
        const AnsiDecoded decoded = AnsiDecode(bytes);
        // Validity alone is not enough: 87 90 decodes to a good character, but that character
        // encodes as 81 E0, so the code is not exact.
        const bool exact = decoded.valid && TextToAnsi(decoded.text) == bytes;
        ASSERT_EQ(codes->IsExact(bytes), exact) << Hex(bytes).toStdString();
        if (exact) {
            // The "<" must survive, since AppendDecoded adds to the text, while Decode below must
            // replace a longer text completely.
            QString text = QStringLiteral("<");
            codes->AppendDecoded(bytes, text);
            ASSERT_EQ(text, u'<' + decoded.text) << Hex(bytes).toStdString();
            QString reused = QStringLiteral("a text longer than the bytes");
            codes->Decode(bytes, reused);
            ASSERT_EQ(reused, decoded.text) << Hex(bytes).toStdString();
        }
    };
    for (int b = 0; b < 0x100; ++b)
        check(QByteArray(1, char(b)));
    // The first byte runs over all high bytes, not just lead bytes, so pairs of two single-byte
    // codes such as B1 41 are asked too.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail)
            check(QByteArray(1, char(lead)).append(char(trail)));
    }
}

TEST(CodePageExact, PrefixStopsAtTheFirstCodeThatIsNotExact)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        qsizetype prefix;
    };
    // Prefixes count bytes, not characters: "<p>" is 3, two kanji are 4, one half-width katakana
    // is 1 and "</p>" is 4, which makes 12.
    const Row rows[] = {
        {"ASCII with control bytes", QByteArray("a\x1A\x1C\x7F\0b\tc", 8), 8},
        {"Japanese and half-width katakana", "<p>\x8B\x63\x88\xC4\xB1</p>", 12},
        {"NEC-selected copy of a kanji comes back as the IBM code", "ab\xFA\x5C\xED\x40", 4},
        {"NEC copy of a sign comes back as the JIS code", "\x81\xE0\x87\x90", 2},
        {"unassigned code", "x\x85\x40", 1},
        {"lead byte at the end", "xyz\x81", 3},
        {"lead byte before a byte that is no trail", "\x81\x20", 0},
        {"a long ASCII run then a bad code", QByteArray(37, 'a') + "\x85\x40", 37},
        {"ASCII runs of every length around kanji",
         QByteArray(20, 'a') + "\x8B\x63" + QByteArray(5, 'b') + "\x88\xC4\xB1" + QByteArray(30, 'c') + "\x8B\x63",
         62},
    };
    const AnsiExactCodes* codes = AnsiExactCodes::System();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codes->ExactPrefix(row.bytes), row.prefix);
        // The exact part decodes as the converter decodes it.
        const QByteArray exact = row.bytes.left(row.prefix);
        QString text;
        codes->AppendDecoded(exact, text);
        EXPECT_EQ(text, AnsiDecode(exact).text);
    }
}

// Over several lines a CR counts only as the first half of a line end, and no two-byte code takes
// a line end as its second byte.
TEST(CodePageExact, LinesPrefixStopsAtALoneCrAndAtACutCode)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        qsizetype prefix;
    };
    // A CR LF pair counts as two exact bytes, so 20 + 2 + 20 gives 42 before the lone CR. In
    // "ab\r\r\n" the first CR is followed by another CR, not by LF, so the prefix ends at 2.
    const Row rows[] = {
        {"lines ending in CR LF and in LF", "ab\r\ncd\nef", 9},
        {"a CR inside a line", "ab\rcd\r\n", 2},
        {"a CR as the last byte", "ab\r", 2},
        {"CR CR LF", "ab\r\r\n", 2},
        {"a lead byte before CR LF", "\x8B\x63\x81\r\nx", 2},
        {"a lead byte before LF", "\x81\nx", 0},
        {"long ASCII runs with a line end and a lone CR",
         QByteArray(20, 'a') + "\r\n" + QByteArray(20, 'b') + "\rc", 42},
        {"Japanese lines then a bad code", "\x8B\x63\r\n\x88\xC4\r\n\x85\x40", 8},
    };
    const AnsiExactCodes* codes = AnsiExactCodes::System();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codes->ExactLinesPrefix(row.bytes), row.prefix);
    }
}
