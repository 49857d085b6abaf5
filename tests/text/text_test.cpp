// Text and number primitives at their edges: searches, clamped copies, replacing, formatting,
// the strict number form and the amount extraction.

#include "text/Errors.h"
#include "text/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString Nul(QChar(u'\0'));
const QString Emoji = QString::fromUtf16(u"\U0001F600"); // two code units

TEST(TextSearch, PosAndAnsiPosCompareCodeUnitsExactly)
{
    struct Row {
        const char* name;
        QString sub, str;
        int expected;
    };
    const Row rows[] = {
        {"first of several", "b", "abcb", 2},
        {"at the start", "ab", "abab", 1},
        {"at the very end", "cb", "abcb", 3},
        {"empty pattern", "", "abc", 0},
        {"empty text", "a", "", 0},
        {"both empty", "", "", 0},
        {"longer than text", "abcd", "abc", 0},
        {"case matters", "A", "abc", 0},
        {"no width folding", u"Ａ"_s, "A", 0},
        {"NUL is an ordinary character", "b", "a" + Nul + "b", 3},
        {"a pair counts as two units", "x", Emoji + "x", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Pos(row.sub, row.str), row.expected);
        EXPECT_EQ(AnsiPos(row.sub, row.str), row.expected);
    }
}

TEST(TextSearch, SearchPosBeginsAfterStartPos)
{
    // Quotes at positions 2 and 4 of a"b"c.
    const QString text = "a\"b\"c";
    struct Row {
        int startPos;
        int expected;
    };
    const Row rows[]
        = {{INT_MIN, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 4}, {4, 0}, {5, 0}, {6, 0}, {INT_MAX, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.startPos);
        EXPECT_EQ(SearchPos("\"", text, row.startPos), row.expected);
    }
}

TEST(TextSearch, SearchPosEdges)
{
    struct Row {
        const char* name;
        QString sub, str;
        int startPos;
        int expected;
    };
    const QString high(QChar(0xD83D));
    const Row rows[] = {
        {"start on a high surrogate skips its pair", "\"", Emoji + "\"", 1, 3},
        // The low half at position 2 would match a pattern of that unit; it must be skipped.
        {"the low half is never a candidate", Emoji.right(1), Emoji + Emoji, 1, 4},
        {"a lone high surrogate at the end", "\"", "a" + high, 2, 0},
        {"stops at the first NUL", "\"", "a\"b" + Nul + "\"", 2, 0},
        {"finds what lies before the NUL", "\"", "a\"b\"" + Nul + "\"", 2, 4},
        {"NUL right at the start", "\"", "a" + Nul + "\"", 1, 0},
        {"a match may not cross the NUL", "bc", "ab" + Nul + "c", 1, 0},
        {"a NUL is never found after the start", Nul, "ab" + Nul + "c", 1, 0},
        {"empty pattern", "", "abc", 1, 0},
        {"whole-text search ignores the NUL rule", "\"", "a" + Nul + "\"", 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SearchPos(row.sub, row.str, row.startPos), row.expected);
    }
}

TEST(TextCopy, ClampsIndexAndCount)
{
    struct Row {
        const char* name;
        int index, count;
        QString expected;
    };
    const QString s = "abcdef";
    const Row rows[] = {
        {"inside", 2, 3, "bcd"},
        {"start -1 keeps the count", -1, 2, "ab"},
        {"start 0 keeps the count", 0, 2, "ab"},
        {"far negative start", INT_MIN, 3, "abc"},
        {"count -1", 1, -1, ""},
        {"count -3 from 5", 5, -3, ""},
        {"count 0", 3, 0, ""},
        {"start one past the end", 7, 1, ""},
        {"start far past the end", INT_MAX, INT_MAX, ""},
        {"count past the end", 2, 1000, "bcdef"},
        {"huge count", 6, INT_MAX, "f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Copy(s, row.index, row.count), row.expected);
    }
    EXPECT_EQ(Copy(QString(), 1, 5), QString());
}

TEST(TextReplace, FlagsAndEdges)
{
    struct Row {
        const char* name;
        QString source, oldPattern, newPattern;
        ReplaceFlags flags;
        QString expected;
    };
    const Row rows[] = {
        {"dot-dot segments", "../../a/../b", "../", "", rfReplaceAll, "a/b"},
        {"pattern of two segments", "../../x", "../../", "", rfReplaceAll, "x"},
        {"every slash", "a/b/c", "/", "\\", rfReplaceAll, "a\\b\\c"},
        {"first slash only", "a/b/c", "/", "\\", 0, "a\\b/c"},
        {"no overlap", "aaa", "aa", "b", rfReplaceAll, "ba"},
        {"inserted text is not searched again", "ab", "a", "aa", rfReplaceAll, "aab"},
        {"ignore case", "x CellSpacing=3 y", "cellspacing=3", "cellspacing=5", rfIgnoreCase,
         "x cellspacing=5 y"},
        {"case-sensitive by default", "x CellSpacing=3 y", "cellspacing=3", "cellspacing=5", 0,
         "x CellSpacing=3 y"},
        {"ignore case keeps the source's own case around matches", "Ab aB AB", "ab", "-",
         rfIgnoreCase | rfReplaceAll, "- - -"},
        {"ignore case, first only", "AB ab", "ab", "x", rfIgnoreCase, "x ab"},
        {"empty pattern", "abc", "", "X", rfReplaceAll | rfIgnoreCase, "abc"},
        {"empty pattern, no flags", "abc", "", "X", 0, "abc"},
        {"empty source", "", "a", "b", rfReplaceAll | rfIgnoreCase, ""},
        {"no occurrence", "abc", "z", "y", rfReplaceAll, "abc"},
        {"whole text", "abc", "abc", "", rfReplaceAll, ""},
        {"non-ASCII letters fold one unit to one unit", u"Ärger ärger"_s, u"ä"_s, "ae",
         rfReplaceAll | rfIgnoreCase, "aerger aerger"},
        // U+00DF has a two-letter full upper case; positions must still line up.
        {"sharp s keeps positions", u"ßx ßX"_s, "x", "y", rfReplaceAll | rfIgnoreCase, u"ßy ßy"_s},
        {"pairs are left alone", Emoji + "a" + Emoji + "A", "a", "b", rfReplaceAll | rfIgnoreCase,
         Emoji + "b" + Emoji + "b"},
        {"NUL is ordinary", "a" + Nul + "a", "a", "b", rfReplaceAll, "b" + Nul + "b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringReplace(row.source, row.oldPattern, row.newPattern, row.flags), row.expected);
    }
}

TEST(TextFormat, DirectivesTheJobsUse)
{
    EXPECT_EQ(Format("sheet0%.2d.htm", {1}), "sheet001.htm");
    EXPECT_EQ(Format("sheet0%.2d.htm", {12}), "sheet012.htm");
    EXPECT_EQ(Format("sheet0%.2d.htm", {100}), "sheet0100.htm");
    EXPECT_EQ(Format("%.2d|%.2d|%.2d", {-3, 0, INT_MIN}), "-03|00|-2147483648");
    EXPECT_EQ(Format("%d %d", {-7, INT_MAX}), "-7 2147483647");
    EXPECT_EQ(Format("<hr size=%d width=%d style='width:%dpt' noshade style='color:%s' align=left>",
                     {1, 1748, 525, QString("#A0A0A0")}),
              "<hr size=1 width=1748 style='width:525pt' noshade style='color:#A0A0A0' align=left>");
    EXPECT_EQ(Format("[%s]", {QString(u"予算 %d"_s)}), u"[予算 %d]"_s) << "a text argument is not re-read";
    EXPECT_EQ(Format("100%%", {}), "100%");
}

TEST(TextFormat, MismatchedDirectiveFails)
{
    EXPECT_THROW(Format("%d", {}), EConvertError);
    EXPECT_THROW(Format("%d", {QString("x")}), EConvertError);
    EXPECT_THROW(Format("%s", {1}), EConvertError);
    EXPECT_THROW(Format("abc%", {1}), EConvertError);
}

TEST(TextNumbers, IntToStr)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(1748), "1748");
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(INT_MAX), "2147483647");
}

TEST(TextNumbers, StrToIntAcceptsTheNumberForm)
{
    struct Row {
        QString text;
        int expected;
    };
    const Row rows[] = {
        {"1748", 1748},
        {"   12", 12},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"-$10", -16},
        {"+$10", 16},
        {" -x10", -16},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", INT_MAX},
        {"$80000000", INT_MIN},
        {"-$80000000", INT_MIN},
        {"$0000000000001", 1}, // leading zeros are not significant
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"000000000002147483647", INT_MAX},
        {"12" + Nul + "abc", 12},
        {"1" + Nul, 1},
        {"$1F" + Nul + " ", 31},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(StrToInt(row.text), row.expected);
        EXPECT_EQ(StrToIntDef(row.text, 99), row.expected);
    }
}

TEST(TextNumbers, StrToIntRejectsEverythingElse)
{
    const QString rows[] = {
        "2147483648",
        "-2147483649",
        "99999999999999999999999",
        "12 ",
        "- 5",
        "+-5",
        "1.5",
        "1e3",
        "12a",
        u"１２"_s,
        "",
        "-",
        "+",
        "$",
        "0x",
        "x",
        "-$",
        "$G",
        "$100000000", // nine significant hex digits
        "\t12",
        "0x1F ",
        " ",
        Nul + "12",
    };
    for (const QString& text : rows) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(StrToIntDef(text, -42), -42);
        try {
            StrToInt(text);
            ADD_FAILURE() << "converted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), "'" + text + u"' は整数ではありません"_s);
        }
    }
}

TEST(TextNumbers, IntFromDigitsAndMinusKeepsDigitsAndMinus)
{
    struct Row {
        QString source;
        int expected;
    };
    const Row rows[] = {
        {"12", 12},
        {"-3", -3},
        {u"1,234円"_s, 1234},
        {u"△5"_s, 5},
        {u"号5"_s, 5},
        {"07", 7},
        {u" -1 234 "_s, -1234},
        {"+5", 5},
        {u"１２"_s, 0},
        {u"－5"_s, 5}, // full-width hyphen-minus is dropped
        {u"−5"_s, 5},  // U+2212 is dropped
        {"1-2", 0},
        {"--", 0},
        {"-", 0},
        {"", 0},
        {"99999999999", 0},
        {"-2147483648", INT_MIN},
        {"$1F", 1}, // only the digit survives
        {"1" + Nul + "2", 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source.toStdString());
        EXPECT_EQ(IntFromDigitsAndMinus(row.source), row.expected);
    }
}

} // namespace
} // namespace tarvelo
