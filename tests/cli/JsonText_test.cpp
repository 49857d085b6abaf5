// The JSON strings of the --json lines: every text comes out as the bytes of its UTF-8 form with
// the escapes JSON requires, and every control character, separator and bidirectional control
// escaped too, whatever mix of plain ASCII runs and other units it holds.

#include "cli/JsonText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace tarvelo {
namespace {

// Characters that must never reach a reader raw: the C0 and C1 controls, DEL, the line and
// paragraph separators and the bidirectional controls.
bool MustBeEscaped(char16_t u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0x061c || u == 0x200e
        || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

// The escape the slow way: each unit looked at alone, the runs between escapes as Qt's UTF-8.
std::string Reference(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    QString run;
    const auto endRun = [&] {
        out += run.toUtf8().toStdString();
        run.clear();
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            endRun();
            out += '\\';
            out += char(u);
        } else if (u == '\b' || u == '\f' || u == '\n' || u == '\r' || u == '\t') {
            endRun();
            out += '\\';
            out += "bfnrt"[u == '\b' ? 0 : u == '\f' ? 1 : u == '\n' ? 2 : u == '\r' ? 3 : 4];
        } else if (MustBeEscaped(u)) {
            endRun();
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(u >> shift) & 0xf];
        } else {
            run += c;
        }
    }
    endRun();
    return out + "\"";
}

// Whether bytes hold a control character as UTF-8 (C0, DEL, C1, U+2028, U+2029).
bool HoldsRawControl(const std::string& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
    });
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
        {"DEL and C1 controls in and after runs",
         QStringLiteral("abcdefgh\x7f\u0080\u009b[2J\u009fijklmnopq\x7f"), true},
        {"separators and bidirectional controls",
         QStringLiteral(
             "a\u2028b\u2029c\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"
             "\u200d\u2027\u202f\u2065\u206a"),
         true},
        {"quotes and backslashes in and after runs", QStringLiteral("\"\\a\"bcdefghij\\\"klmnopq\\"), true},
        {"path with escapes", path, true},
        {"Japanese between ASCII", QStringLiteral("リンク切れ：shiryou/kyu1.htm　(全角)"), true},
        {"two-byte forms", QStringLiteral("\u0080\u00e9\u07ff abc \u0100"), true},
        {"three-byte forms at the edges", QStringLiteral("\u0800\ud7ff\ue000\uffff\ufffd"), true},
        {"a surrogate pair", QStringLiteral("a\U0001F600b\U00020B9Fcdefghijk"), true},
        {"a lone high surrogate",
         QStringView(u"ab\xd83d"
                     "cdefghijklmn")
             .toString(),
         false},
        {"a lone low surrogate",
         QStringView(u"\xde00"
                     "x")
             .toString(),
         false},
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
        EXPECT_FALSE(HoldsRawControl(out));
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
