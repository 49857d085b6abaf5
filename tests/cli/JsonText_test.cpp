// The JSON strings of the --json lines: every text comes out as the bytes of its UTF-8 form with
// exactly the escapes JSON requires, whatever mix of plain ASCII runs and other units it holds.

#include "cli/JsonText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace tarvelo {
namespace {

// The escape the slow way: the UTF-8 bytes of the whole text, each one looked at alone.
std::string Reference(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte == '\b' || byte == '\f' || byte == '\n' || byte == '\r' || byte == '\t') {
            out += '\\';
            out += "bfnrt"[byte == '\b' ? 0 : byte == '\f' ? 1 : byte == '\n' ? 2 : byte == '\r' ? 3 : 4];
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

TEST(JsonTextTest, TextsComeOutAsTheirEscapedUtf8)
{
    QString everyControl;
    for (char16_t u = 0; u < 0x20; ++u)
        everyControl += QChar(u);
    const QString path = QStringLiteral("/home/user/議案/q\"b\\s\tx/gian.htm");
    const struct {
        const char* name;
        QString text;
        bool wellFormed; // parses back to the same text
    } cases[] = {
        {"empty", QString(), true},
        {"plain ASCII of every length around a block",
         QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 !#$%&'()*+,-./:;<=>?@[]^_`{|}~\x7f"), true},
        {"every control character", everyControl, true},
        {"quotes and backslashes in and after runs", QStringLiteral("\"\\a\"bcdefghij\\\"klmnopq\\"), true},
        {"path with escapes", path, true},
        {"Japanese between ASCII", QStringLiteral("リンク切れ：shiryou/kyu1.htm　(全角)"), true},
        {"two-byte forms", QStringLiteral("\u0080\u00e9\u07ff abc \u0100"), true},
        {"three-byte forms at the edges", QStringLiteral("\u0800\ud7ff\ue000\uffff\ufffd"), true},
        {"a surrogate pair", QStringLiteral("a\U0001F600b\U00020B9Fcdefghijk"), true},
        {"a lone high surrogate", QStringView(u"ab\xd83d" "cdefghijklmn").toString(), false},
        {"a lone low surrogate", QStringView(u"\xde00" "x").toString(), false},
        {"a high surrogate at the end", QStringView(u"abcdefgh\xd83d").toString(), false},
        {"two high surrogates then a low one", QStringView(u"\xd83d\xd83d\xde00").toString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "x";
        AppendJsonString(out, c.text);
        std::string expected = "x"; // appended, not "x" + ...: MinGW's GCC 12 warns wrongly on that
        expected += Reference(c.text);
        EXPECT_EQ(out, expected);
        if (c.wellFormed) {
            const QByteArray array = QByteArray("[") + QByteArray::fromStdString(out.substr(1)) + "]";
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(array, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << out;
            EXPECT_EQ(doc.array().at(0).toString(), c.text);
        }
    }
}

} // namespace
} // namespace tarvelo
