#include "text/ByteSearch.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using tarvelo::FindBytes;

TEST(ByteSearch, EdgesAndBlockBoundaries)
{
    struct Row {
        const char* name;
        QByteArray pattern;
        QByteArray bytes;
        qsizetype at;
    };
    const QByteArray filler(40, '.');
    const Row rows[] = {
        {"empty pattern", "", "abc", -1},
        {"empty text", "a", "", -1},
        {"pattern longer than the text", "abcd", "abc", -1},
        {"whole text", "abc", "abc", 0},
        {"one byte", "c", "abc", 2},
        {"two bytes at the end", "bc", "abc", 1},
        {"first and last byte agree, middle does not", "href=\"", "hxxxx\" href=\"", 7},
        {"match ending on the last byte", "href=\"", filler + "href=\"", 40},
        {"match across the first block of sixteen", "href=\"", filler.left(13) + "href=\"", 13},
        {"match just after a block", "href=\"", filler.left(16) + "href=\"x", 16},
        {"NUL bytes are ordinary", QByteArray("\0b", 2), QByteArray("a\0b", 3), 1},
        {"first of two", "ab", "xxabyyab", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindBytes(row.pattern, row.bytes), row.at);
    }
}

// Against the standard search on random texts over a small alphabet, where near misses abound.
TEST(ByteSearch, AgreesWithTheStandardSearch)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> letter(0, 2);
    auto text = [&](int n) {
        QByteArray s;
        for (int i = 0; i < n; ++i)
            s += char('a' + letter(rng));
        return s;
    };
    // Also long texts where a 'b' is rare, so that long stretches hold no candidate at all.
    std::uniform_int_distribution<int> sparse(0, 40);
    auto sparseText = [&](int n) {
        QByteArray s;
        for (int i = 0; i < n; ++i)
            s += sparse(rng) == 0 ? 'b' : 'a';
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const bool rare = i % 2 == 1;
        const QByteArray bytes = rare ? sparseText(i % 300) : text(i % 70);
        const QByteArray pattern = rare ? sparseText(1 + i % 7) + 'b' : text(1 + i % 7);
        const size_t expected = std::string_view(bytes.constData(), size_t(bytes.size()))
                                    .find(std::string_view(pattern.constData(), size_t(pattern.size())));
        ASSERT_EQ(FindBytes(pattern, bytes), expected == std::string_view::npos ? -1 : qsizetype(expected))
            << pattern.constData() << " in " << bytes.constData();
    }
}

// Every place of one byte, over lengths around the sixteen-byte blocks, against a loop: the first
// from each start and all of them.
TEST(ByteSearch, EveryPlaceOfOneByte)
{
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int n = 0; n < 80; ++n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += pick(rng) == 0 ? '\n' : char(0x80 + pick(rng)); // high bytes: signed compares
        std::vector<const char*> expected;
        for (const char& c : std::as_const(bytes))
            if (c == '\n')
                expected.push_back(&c);
        // The first one from each start on, as the line reader asks.
        const char* const end = bytes.constData() + n;
        for (const char* from = bytes.constData(); from <= end; ++from) {
            const auto first = std::find_if(expected.begin(), expected.end(), [&](const char* at) { return at >= from; });
            ASSERT_EQ(tarvelo::FindByte(from, end, '\n'), first == expected.end() ? nullptr : *first)
                << "length " << n << ", from " << (from - bytes.constData());
        }
        std::vector<const char*> found = {nullptr}; // appended to, never cleared
        tarvelo::FindEveryByte('\n', bytes, found);
        expected.insert(expected.begin(), nullptr);
        EXPECT_EQ(found, expected) << "length " << n;
    }
}

// The UTF-16 search against the standard one, over units that share one of their bytes with
// another ('a' is 0x0061, U+6100 and U+0161 hold 0x61 too), where a test of bytes instead of
// whole units would go wrong.
TEST(ByteSearch, UnitSearchAgreesWithTheStandardSearch)
{
    const char16_t alphabet[] = {u'a', u'b', u'\u6100', u'\u0161', u'\u3042'};
    std::mt19937 rng(54321);
    std::uniform_int_distribution<int> letter(0, 4);
    auto text = [&](int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i)
            s += alphabet[letter(rng)];
        return s;
    };
    // Also long texts where anything but 'a' is rare, so that long stretches hold no candidate.
    std::uniform_int_distribution<int> sparse(0, 160);
    auto sparseText = [&](int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i) {
            const int r = sparse(rng);
            s += r < 5 ? alphabet[r] : u'a';
        }
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const bool rare = i % 2 == 1;
        const std::u16string units = rare ? sparseText(i % 200) : text(i % 40);
        const std::u16string pattern = rare ? sparseText(i % 5) + alphabet[1 + i % 4] : text(1 + i % 5);
        const size_t expected = units.find(pattern);
        ASSERT_EQ(tarvelo::FindUnits(QStringView(pattern), QStringView(units)),
                  expected == std::u16string::npos ? -1 : qsizetype(expected))
            << i;
    }
    EXPECT_EQ(tarvelo::FindUnits(QStringView(), QStringView(u"abc")), -1);
}

TEST(ByteSearch, EitherUnitIsTheFirstOfTwo)
{
    const char16_t alphabet[] = {u'a', u'\r', u'\n', u'\u0d0a', u'\u0a0d'};
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> letter(0, 4);
    std::uniform_int_distribution<int> sparse(0, 120); // long texts where a hit is rare
    for (int i = 0; i < 5000; ++i) {
        const bool rare = i % 2 == 1;
        std::u16string units;
        for (int k = 0; k < (rare ? i % 150 : i % 30); ++k) {
            const int r = rare ? sparse(rng) : letter(rng);
            units += alphabet[r < 5 ? r : 0];
        }
        const qsizetype from = units.empty() ? 0 : i % qsizetype(units.size() + 1);
        const size_t expected = units.find_first_of(u"\r\n", size_t(from));
        ASSERT_EQ(tarvelo::FindEitherUnit(QStringView(units), from, u'\r', u'\n'),
                  expected == std::u16string::npos ? qsizetype(units.size()) : qsizetype(expected))
            << i;
    }
}
