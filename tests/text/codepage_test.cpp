/*
 * Checks the conversions between bytes and text in code page 932, and the strict UTF-8 decoder,
 * mostly through tables of named rows. Decoding and encoding are first checked apart, then chained
 * over the whole code page to show that text survives a save and a reload. One test decodes from
 * four threads at once and compares each result with one made beforehand on a single thread.
 */
#include "text/CodePage.h"
#include "support/UnderWine.h"

#include <QList>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tarvelo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Comparing hex strings instead of raw bytes makes a failed encoding readable in the test output.
QString Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

} // namespace

TEST(CodePageDecode, BytesToTextAsWindowsCodePage932)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QString text;
        bool valid;
    };
    // Bad input still yields text, with valid set to false. A lead byte that has no trail becomes
    // one "・" and the byte after it is kept, so 81 20 62 gives "・ b"; the unassigned pair 85 40 is
    // consumed whole and gives a single "・".
    const Row rows[] = {
        {"ascii", "<hr size=2>", u"<hr size=2>"_s, true},
        {"kanji", "\x8B\x63\x88\xC4\x91\xE6\x31\x8D\x86", u"議案第1号"_s, true},
        {"0x5C as trail byte", "\x95\x5C\x83\x5C", u"表ソ"_s, true},
        {"backslash and tilde are ASCII", "\\~", u"\\~"_s, true},
        {"half-width katakana", "\xB1\xDD", u"ｱﾝ"_s, true},
        {"NEC row 13", "\x87\x40\x87\x90", u"①≒"_s, true},
        {"IBM extension", "\xFA\x40\xFA\x5C", u"ⅰ纊"_s, true},
        {"user-defined area", "\xF0\x40", QString(QChar(0xE000)), true},
        // The table behind the converter swaps these three controls; Windows does not.
        {"control codes beside kanji", "\x1A\x1C\x7F\x8B\x63", u"\x1A\x1C\x7F議"_s, true},
        {"NUL beside kanji", QByteArray("\x8B\x63\x00", 3), u"議"_s + QChar(0), true},
        {"lone lead byte at the end", "a\x82", u"a・"_s, false},
        {"lead byte before ASCII", "\x81 b", u"・ b"_s, false},
        {"unassigned double byte", "\x85\x40", u"・"_s, false},
        // Windows gives these single bytes characters of their own, and back.
        {"single bytes that are no lead byte", "\x80\xA0\xFD\xFE\xFF",
         u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s, true},
        {"single bytes beside kanji", "\x8B\x63\xA0\x8B\x63\x80", u"議\uF8F0議\u0080"_s, true},
        {"0xFD before a trail byte stays single", "\xFD\x40", u"\uF8F1@"_s, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AnsiDecoded decoded = AnsiDecode(row.bytes);
        EXPECT_EQ(decoded.text, row.text);
        EXPECT_EQ(decoded.valid, row.valid);
    }
}

TEST(CodePageEncode, TextToBytesWithBestFitAndDefault)
{
    struct Row {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    // The low byte of U+8B70 is 70, an ASCII "p", so a fast path for ASCII must look at the whole
    // unit. The emoji is two UTF-16 units but must give one "?", not two.
    const Row rows[] = {
        {"ascii", u"<td cellspacing=0>"_s, "<td cellspacing=0>"},
        {"long ASCII runs around kanji whose low byte is ASCII (U+8B70, U+6848)",
         u"<table cellspacing=3>議案<td width=1748>議x"_s,
         "<table cellspacing=3>\x8B\x63\x88\xC4<td width=1748>\x8B\x63x"},
        {"kanji and kana", u"議案ｱ"_s, "\x8B\x63\x88\xC4\xB1"},
        {"control codes beside kanji", u"\x1A\x1C\x7F議"_s, "\x1A\x1C\x7F\x8B\x63"},
        {"duplicate kanji take the IBM code", u"纊"_s, "\xFA\x5C"},
        {"duplicate symbols take the JIS code", u"≒∵"_s, "\x81\xE0\x81\xE6"},
        {"wave dash and full-width tilde", u"〜～"_s, "\x81\x60\x81\x60"},
        {"best fit", u"¥"_s, "\\"},
        {"the five single bytes of Windows", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s, "\x80\xA0\xFD\xFE\xFF"},
        {"other private-use characters take the default", u"\uF8F4"_s, "?"},
        {"default character", u"é"_s, "?"},
        {"a character outside the BMP is one default", u"a😀b"_s, "a?b"},
        {"lone surrogate", QString(QChar(0xD800)), "?"},
        {"empty", QString(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Wine's tables of code page 932 differ from Windows' own in these two: no best fit for
        // the wave dash, and a best fit of its own for é.
        if (test::UnderWine() && (row.text.startsWith(u'〜') || row.text == u"é"))
            continue;
        EXPECT_EQ(Hex(TextToAnsi(row.text)), Hex(row.bytes));
    }

    // The "x" already in the buffer must stay in front, since this call appends.
    QByteArray out = "x";
    AppendTextAsAnsi(out, u"議a");
    // The literal is split because a hex escape takes every hex digit that follows: "\x63a" would
    // be read as one escape.
    EXPECT_EQ(Hex(out),
              Hex("x\x8B\x63"
                  "a"));
}

// Every character of the code page survives the trip text -> bytes -> text, so a document that
// was read can be written back without losing a character.
TEST(CodePageRoundTrip, EveryCharacterOfTheCodePageComesBack)
{
    // Refused codes return early without a failure, so this count shows that the loops really
    // tested something.
    int characters = 0;
    auto check = [&](const QByteArray& bytes) {
        const AnsiDecoded decoded = AnsiDecode(bytes);
        if (!decoded.valid)
            return;
        ++characters;
        // The texts are compared, not the bytes, because duplicate codes may come back as another
        // code: 87 90 returns as 81 E0, yet both decode to "≒".
        ASSERT_EQ(AnsiRoundTrip(decoded.text), decoded.text) << Hex(bytes).toStdString();
    };
    for (int b = 0; b < 0x100; ++b)
        check(QByteArray(1, char(b)));
    // Lead bytes lie in 81 to 9F and E0 to FC. The bytes between are single-byte codes or no lead,
    // and the loop above has asked them already.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            check(QByteArray(1, char(lead)).append(char(trail)));
    }
    EXPECT_GT(characters, 7000); // the code page's characters were reached, not all refused
}

TEST(CodePageDecode, SafeFromSeveralThreadsAtOnce)
{
    // The first 11 bytes, 3 + 4 + 4, are valid and the 85 40 after them is not. Each thread thus
    // alternates between an invalid and a valid input, and state leaking from one call into
    // another would show.
    const QByteArray line = QByteArray("<p>\x8B\x63\x88\xC4</p>\x85\x40").repeated(50);
    const AnsiDecoded expected = AnsiDecode(line);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed; the counts are read after the
    // joins.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop variable changes while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const AnsiDecoded got = AnsiDecode(line);
                if (got.text != expected.text || got.valid != expected.valid
                    || !AnsiDecode(line.left(11)).valid)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(CodePageUtf8, StrictDecoding)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    // One bad sequence refuses the whole input, even after a good "a". C0 AF and E0 80 AF both
    // spell "/" (2F) in too many bytes, ED A0 80 would be U+D800, and F4 90 80 80 would be
    // U+110000, one past the last code point.
    const Row rows[] = {
        {"ascii", "abc", u"abc"_s},
        {"japanese", "\xE8\xAD\xB0\xE6\xA1\x88", u"議案"_s},
        {"outside the BMP", "\xF0\x9F\x98\x80", u"😀"_s},
        {"NUL", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {"stray continuation", "a\x80", std::nullopt},
        {"truncated sequence", "\xE8\xAD", std::nullopt},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"five-byte form", "\xF8\x88\x80\x80\x80", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeUtf8Strict(row.bytes), row.text);
    }
}
