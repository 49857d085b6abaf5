/*
 * Checks through one table how character references in an attribute value are decoded: well-formed
 * ones become characters, unknown or incomplete ones stay as written, and the result is not
 * decoded a second time.
 */
#include "text/HtmlCharacterReferences.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(HtmlCharacterReferences, DecodesAttributeValuesAsABrowserDoes)
{
    struct Row {
        const char* name;
        QString value;
        QString expected;
    };
    // Number 150 is 96 in hex, which windows-1252 reads as an en dash; 81 has no character there
    // and stays U+0081. In "?x=1&copy=2" the "=" after the name marks a query parameter, so it is
    // kept, while "&amp b" is decoded because a space follows.
    const Row rows[] = {
        {"nothing to decode", u"a.htm?x=1"_s, u"a.htm?x=1"_s},
        {"ampersand between query parameters", u"p.cgi?a=1&amp;b=2"_s, u"p.cgi?a=1&b=2"_s},
        {"decimal and hexadecimal", u"a&#45;b&#x2D;c&#X2d;d"_s, u"a-b-c-d"_s},
        {"numeric without semicolon", u"a&#45b"_s, u"a-b"_s},
        {"beyond the BMP", u"&#x1F600;"_s, u"\U0001F600"_s},
        {"zero, surrogate and too large give U+FFFD", u"&#0;&#xD800;&#x110000;"_s, u"\uFFFD\uFFFD\uFFFD"_s},
        {"C1 numbers read as windows-1252", u"&#150;&#x80;&#x81;"_s, u"\u2013\u20AC\u0081"_s},
        {"&# without digits stays", u"a&#;b&#xg"_s, u"a&#;b&#xg"_s},
        {"the common named ones", u"&lt;&gt;&quot;&apos;&nbsp;&yen;&hellip;"_s, u"<>\"'\u00A0\u00A5\u2026"_s},
        {"legacy name without semicolon", u"a&amp b&lt"_s, u"a& b<"_s},
        {"legacy name without semicolon before = or a letter stays", u"?x=1&copy=2&ampx"_s,
         u"?x=1&copy=2&ampx"_s},
        {"a name that needs its semicolon", u"&apos&hellip"_s, u"&apos&hellip"_s},
        {"unknown names and a lone ampersand stay", u"a&foo;b&c & d&"_s, u"a&foo;b&c & d&"_s},
        {"names are case-sensitive", u"&Amp;&AMP;"_s, u"&Amp;&"_s},
        {"decoded once, not again", u"&amp;amp;&amp;#45;"_s, u"&amp;&#45;"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DecodeAttributeCharacterReferences(row.value), row.expected) << row.name;
}

} // namespace
} // namespace tarvelo
