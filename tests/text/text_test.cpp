// Text and number primitives at their edges: searches, clamped copies, replacing ignoring case,
// the strict number form and the amount extraction.

#include "text/Errors.h"
#include "text/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside QString. With it, a failed comparison shows the text in quotes.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

// Built from a QChar because a "\0" literal converted to QString ends at its NUL and would give an
// empty string.
const QString Nul(QChar(u'\0'));
const QString Emoji = QString::fromUtf16(u"\U0001F600"); // two code units

TEST(TextSearch, IndexOfComparesCodeUnitsExactly)
{
    struct Row {
        const char* name;
        QString needle, text;
        qsizetype expected;
    };
    // An empty pattern gives -1 even in an empty text, unlike QString::indexOf, which finds it at
    // 0. Positions are UTF-16 units, so the "x" after one emoji is at 2.
    const Row rows[] = {
        {"first of several", "b", "abcb", 1},
        {"at the start", "ab", "abab", 0},
        {"at the very end", "cb", "abcb", 2},
        {"empty pattern", "", "abc", -1},
        {"empty text", "a", "", -1},
        {"both empty", "", "", -1},
        {"longer than text", "abcd", "abc", -1},
        {"case matters", "A", "abc", -1},
        {"no width folding", u"Ａ"_s, "A", -1},
        {"NUL is an ordinary character", "b", "a" + Nul + "b", 2},
        {"a pair counts as two units", "x", Emoji + "x", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IndexOf(row.needle, row.text), row.expected);
    }
}

TEST(TextSearch, IndexAfterCharacterBeginsAfterIt)
{
    // Quotes at indexes 1 and 3 of a"b"c.
    const QString text = "a\"b\"c";
    struct Row {
        qsizetype at;
        qsizetype expected;
    };
    // The search starts at the unit after at: 0 starts at 1 and finds the quote there, 1 starts at
    // 2 and finds the one at 3, and 3 starts at 4 and finds none. Any negative value searches from
    // the beginning, and one past the end finds nothing.
    const Row rows[]
        = {{INT_MIN, 1}, {-2, 1}, {-1, 1}, {0, 1}, {1, 3}, {2, 3}, {3, -1}, {4, -1}, {5, -1}, {INT_MAX, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        EXPECT_EQ(IndexAfterCharacter(u"\"", text, row.at), row.expected);
    }
}

TEST(TextSearch, IndexAfterCharacterEdges)
{
    struct Row {
        const char* name;
        QString needle, text;
        qsizetype at;
        qsizetype expected;
    };
    const QString high(QChar(0xD83D));
    // With a start of 0 or more, a NUL ends the text: in a"b, NUL, quote, a search after 1 starts
    // at 2, meets the NUL at 3 and never reaches the quote at 4. A start of -1 lifts that rule. In
    // the two-emoji row the search after 0 skips the whole first pair, starts at 2 and finds the
    // low half at 3.
    const Row rows[] = {
        {"start on a high surrogate skips its pair", "\"", Emoji + "\"", 0, 2},
        // The low half at index 1 would match a pattern of that unit; it must be skipped.
        {"the low half is never a candidate", Emoji.right(1), Emoji + Emoji, 0, 3},
        {"a lone high surrogate at the end", "\"", "a" + high, 1, -1},
        {"stops at the first NUL", "\"", "a\"b" + Nul + "\"", 1, -1},
        {"finds what lies before the NUL", "\"", "a\"b\"" + Nul + "\"", 1, 3},
        {"NUL right at the start", "\"", "a" + Nul + "\"", 0, -1},
        {"a match may not cross the NUL", "bc", "ab" + Nul + "c", 0, -1},
        {"a NUL is never found after the start", Nul, "ab" + Nul + "c", 0, -1},
        {"empty pattern", "", "abc", 0, -1},
        {"whole-text search ignores the NUL rule", "\"", "a" + Nul + "\"", -1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IndexAfterCharacter(row.needle, row.text, row.at), row.expected);
    }
}

TEST(TextMid, ClampsStartAndCount)
{
    struct Row {
        const char* name;
        qsizetype from, count;
        QString expected;
    };
    const QString s = "abcdef";
    // A negative start moves to 0 without shortening the count, so -2 with count 2 still gives
    // "ab". A negative count gives nothing, whereas QString::mid takes -1 to mean the rest of the
    // text. The INT_MAX rows need clamping that does not rely on start plus count fitting an int.
    const Row rows[] = {
        {"inside", 1, 3, "bcd"},
        {"start -2 keeps the count", -2, 2, "ab"},
        {"start -1 keeps the count", -1, 2, "ab"},
        {"far negative start", INT_MIN, 3, "abc"},
        {"count -1", 0, -1, ""},
        {"count -3 from 4", 4, -3, ""},
        {"count 0", 2, 0, ""},
        {"start one past the end", 6, 1, ""},
        {"start far past the end", INT_MAX, INT_MAX, ""},
        {"count past the end", 1, 1000, "bcdef"},
        {"huge count", 5, INT_MAX, "f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClampedMid(s, row.from, row.count), row.expected);
    }
    // A null and an empty QString compare equal, so this asks only that the result is empty.
    EXPECT_EQ(ClampedMid(QString(), 0, 5), QString());
}

// Replaced, exact and of every occurrence, does what QString::replace does; the rows hold what the
// jobs rely on.
TEST(TextReplace, ExactReplaceOfEveryOccurrence)
{
    struct Row {
        const char* name;
        QString source, before, after;
        QString expected;
    };
    // The scan goes left to right and resumes after each match in the source: in "aaa" the match
    // at 0 uses two letters, the search goes on at 2 and the single "a" left there stays, giving
    // "ba".
    const Row rows[] = {
        {"dot-dot segments", "../../a/../b", "../", "", "a/b"},
        {"pattern of two segments", "../../x", "../../", "", "x"},
        {"every slash", "a/b/c", "/", "\\", "a\\b\\c"},
        {"no overlap", "aaa", "aa", "b", "ba"},
        {"inserted text is not searched again", "ab", "a", "aa", "aab"},
        {"case-sensitive", "x CellSpacing=3 y", "cellspacing=3", "cellspacing=5", "x CellSpacing=3 y"},
        {"empty source", "", "a", "b", ""},
        {"no occurrence", "abc", "z", "y", "abc"},
        {"whole text", "abc", "abc", "", ""},
        {"NUL is ordinary", "a" + Nul + "a", "a", "b", "b" + Nul + "b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Replaced(row.source, row.before, row.after, Qt::CaseSensitive, Occurrences::Every),
                  row.expected);
        // QString::replace changes its object, so it works on a copy of the row's source.
        EXPECT_EQ(QString(row.source).replace(row.before, row.after), row.expected);
    }
}

TEST(TextReplace, IgnoringCaseAndEdges)
{
    struct Row {
        const char* name;
        QString source, before, after;
        Occurrences which;
        QString expected;
    };
    // Ignoring case affects only the matching. The replacement goes in exactly as given, so
    // "CellSpacing=3" becomes "cellspacing=5", and an empty pattern leaves the source unchanged.
    const Row rows[] = {
        {"first slash only", "a/b/c", "/", "\\", Occurrences::First, "a\\b/c"},
        {"ignore case", "x CellSpacing=3 y", "cellspacing=3", "cellspacing=5", Occurrences::First,
         "x cellspacing=5 y"},
        {"ignore case keeps the source's own case around matches", "Ab aB AB", "ab", "-", Occurrences::Every,
         "- - -"},
        {"ignore case, first only", "AB ab", "ab", "x", Occurrences::First, "x ab"},
        {"no overlap", "AaA", "aa", "b", Occurrences::Every, "bA"},
        {"empty pattern", "abc", "", "X", Occurrences::Every, "abc"},
        {"empty pattern, first only", "abc", "", "X", Occurrences::First, "abc"},
        {"empty source", "", "a", "b", Occurrences::Every, ""},
        {"non-ASCII letters fold one unit to one unit", u"Ärger ärger"_s, u"ä"_s, "ae", Occurrences::Every,
         "aerger aerger"},
        // U+00DF has a two-letter full upper case; positions must still line up.
        {"sharp s keeps positions", u"ßx ßX"_s, "x", "y", Occurrences::Every, u"ßy ßy"_s},
        {"pairs are left alone", Emoji + "a" + Emoji + "A", "a", "b", Occurrences::Every,
         Emoji + "b" + Emoji + "b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Replaced(row.source, row.before, row.after, Qt::CaseInsensitive, row.which), row.expected);
    }
}

TEST(TextNumbers, ParseWholeNumberAcceptsTheNumberForm)
{
    struct Row {
        QString text;
        int expected;
    };
    // Hex digits give the 32-bit pattern of the result, so $FFFFFFFF is -1 and $80000000 is
    // INT_MIN. A minus then negates it: -$10 is -16, and -$80000000 wraps back to INT_MIN. Spaces
    // are accepted in front only, and a NUL ends the number, so what follows it does not matter.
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
        // Both forms must accept the same texts; they differ only in how they report a refusal,
        // one with an empty optional and the other with an exception.
        EXPECT_EQ(ParseWholeNumber(row.text), row.expected);
        EXPECT_EQ(WholeNumber(row.text), row.expected);
    }
}

TEST(TextNumbers, ParseWholeNumberRejectsEverythingElse)
{
    // The first two rows lie one step outside the int range on either side. A sign or a hex prefix
    // needs at least one digit after it, and a NUL in front leaves no digits to read.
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
        EXPECT_EQ(ParseWholeNumber(text), std::nullopt);
        try {
            // Only the throw matters here, so the result is dropped; reaching the next line means
            // the text was wrongly accepted.
            WholeNumber(text);
            ADD_FAILURE() << "converted";
        } catch (const NotAWholeNumber& e) {
            // The message quotes the refused text unchanged.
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
    // Everything but ASCII digits and "-" is dropped first, and what remains is read as a number:
    // "1,234円" leaves 1234. If the rest is no number or does not fit an int, as with "1-2" or
    // "99999999999", the result is 0, so a caller cannot tell that from a real zero. A NUL is
    // dropped like any other character, so "1", NUL, "2" gives 12, where ParseWholeNumber would
    // stop at 1.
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
