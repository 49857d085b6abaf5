#include "text/Errors.h"
#include "text/UrlDecode.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

struct DecodeRow {
    const char* name;
    QString link;
    QString expected;
};

TEST(UrlDecode, DecodesEscapesPlusAndTextOutsideAscii)
{
    const DecodeRow rows[] = {
        {"plus is a blank", u"a+b"_s, u"a b"_s},
        {"escaped plus", u"a%2Bb"_s, u"a+b"_s},
        {"escaped blank", u"%20"_s, u" "_s},
        {"lower-case UTF-8 escapes", u"%e4%ba%88"_s, u"予"_s},
        {"upper-case UTF-8 escapes", u"%E4%BA%88"_s, u"予"_s},
        {"mixed-case hex digits", u"%e4%Ba%88"_s, u"予"_s},
        {"ASCII escapes", u"%41%62"_s, u"Ab"_s},
        {"double percent at the end", u"50%%"_s, u"50%"_s},
        {"double percent never starts an escape", u"%%41"_s, u"%41"_s},
        {"Japanese stands for its own UTF-8", u"予算書.htm"_s, u"予算書.htm"_s},
        {"Japanese next to escapes", u"予%E7%AE%97+書"_s, u"予算 書"_s},
        {"empty", QString(), QString()},
        {"stops at U+0000", u"ab"_s + QChar(0) + u"%zz"_s, u"ab"_s},
        {"character the code page lacks becomes its substitute", u"%F0%9F%98%80"_s, u"?"_s},
    };
    for (const DecodeRow& row : rows)
        EXPECT_EQ(DecodeLink(row.link), row.expected) << row.name;
}

// A link of a UTF-8 document names its file in UTF-8 as it stands: no code page in between.
TEST(UrlDecode, LinksOfAUtf8TextSkipTheCodePage)
{
    const DecodeRow rows[] = {
        {"character the code page lacks, escaped", u"%F0%9F%98%80.htm"_s, u"😀.htm"_s},
        {"character the code page lacks, written", u"한글+%ED%95%9C.htm"_s, u"한글 한.htm"_s},
        {"Japanese escapes", u"%E8%AD%B0%E6%A1%88"_s, u"議案"_s},
    };
    for (const DecodeRow& row : rows) {
        EXPECT_EQ(DecodeLink(row.link, LinkTextSource::Utf8), row.expected) << row.name;
        const LinkTextSourceScope utf8(LinkTextSource::Utf8);
        EXPECT_EQ(DecodeLink(row.link), row.expected) << row.name << " (the thread's source)";
    }
    EXPECT_EQ(DecodeLink(u"%F0%9F%98%80"_s), u"?"_s) << "the scope ended";
}

// The three failures, each by exact class and message (the position counts characters from 1).
template <typename E> void ExpectThrows(const QString& link, const QString& message)
{
    try {
        DecodeLink(link);
        ADD_FAILURE() << "no error for " << link.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.message(), message) << link.toStdString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong error for " << link.toStdString() << ": " << e.what();
    }
}

QString Truncated(int position)
{
    return u"URL 形式 (%XX) でエンコードされた文字列 (位置 "_s + QString::number(position)
        + u") をデコードする際にエラーが発生しました"_s;
}

QString Invalid(const QString& escape, int position)
{
    return u"URL エンコードされた文字 '"_s + escape + u"' (位置 "_s + QString::number(position)
        + u") は無効です"_s;
}

const QString kNoMapping
    = u"Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"_s;

TEST(UrlDecode, MalformedEscapesFailWithTheirPosition)
{
    ExpectThrows<BadPercentEscape>(u"100%"_s, Truncated(4));
    ExpectThrows<BadPercentEscape>(u"%4"_s, Truncated(1));
    ExpectThrows<BadPercentEscape>(u"%%%"_s, Truncated(3));
    // A U+0000 ends the text, so an escape cut by it is truncated.
    ExpectThrows<BadPercentEscape>(u"%4"_s + QChar(0) + u"1"_s, Truncated(1));
    // Positions count characters of the link, not bytes: the Japanese before it counts once each.
    ExpectThrows<BadPercentEscape>(u"予算%A"_s, Truncated(3));

    ExpectThrows<BadPercentEscape>(u"%4G"_s, Invalid(u"%4G"_s, 1));
    ExpectThrows<BadPercentEscape>(u"%G4"_s, Invalid(u"%G4"_s, 1));
    ExpectThrows<BadPercentEscape>(u"x%zz"_s, Invalid(u"%zz"_s, 2));
    ExpectThrows<BadPercentEscape>(u"書%予算"_s, Invalid(u"%予算"_s, 2));
    // An escape text that looks like a placeholder is shown as it is.
    ExpectThrows<BadPercentEscape>(u"%1G"_s, Invalid(u"%1G"_s, 1));
    // The first fault ends the decoding, even when a later one is of another kind.
    ExpectThrows<BadPercentEscape>(u"%zz%"_s, Invalid(u"%zz"_s, 1));
}

TEST(UrlDecode, BytesThatAreNotUtf8FailWithNoMapping)
{
    const QString links[] = {
        u"%82%A0"_s,    // the Shift_JIS bytes of あ
        u"%80"_s,       // stray continuation byte
        u"%E4%BA"_s,    // truncated sequence
        u"%C0%AF"_s,    // overlong "/"
        u"%ED%A0%80"_s, // encoded surrogate
        u"予%FF"_s,     // a good character before a bad byte
    };
    for (const QString& link : links)
        ExpectThrows<EncodingError>(link, kNoMapping);
}

} // namespace
} // namespace tarvelo
