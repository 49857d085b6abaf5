// The printer writes a line kept as pieces (a fixed wording and a link, a folder and a name) exactly
// as the same line kept whole: plain, red and JSON, whatever the pieces hold and wherever they part.

#include "cli/LogPrinter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

std::string Printed(const LogLine& line, PrinterOptions options)
{
    std::ostringstream out;
    {
        LogPrinter printer(out, options);
        printer.Print(line);
        printer.Flush();
    }
    return out.str();
}

TEST(LogPrinterTest, ALineKeptAsPiecesPrintsAsTheWholeLine)
{
    const QString longName = QString(300000, u'a'); // longer than a batch and than a printed piece
    const struct {
        const char* name;
        QString first, second;
    } rows[] = {
        {"plain", u"リンク切れ："_s, u"nai/x.htm"_s},
        {"control characters in the link", u"リンク切れ："_s, u"a\r\nb\x1b[2J\u202e\u0085.htm"_s},
        {"quotes and backslashes", u"リンク切れ："_s, u"\"q\"\\x.htm"_s},
        {"a surrogate pair across the pieces", u"x\xd842"_s, u"\xdfb7y"_s},
        {"a lone surrogate at the end of the first", u"x\xd842"_s, u"y"_s},
        {"a link of many pieces", u"リンク切れ："_s, u"nai/"_s + longName + u"\U00020BB7"_s + longName},
        {"an empty first piece", QString(), u"only\tthis"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogLine pieces;
        pieces.text = LogText(row.first, row.second);
        pieces.error = true;
        pieces.facts.kind = LogKind::Broken;
        pieces.facts.link = row.second;
        pieces.facts.target = LogText(u"/tmp/folder/"_s, row.second);
        LogLine whole = pieces;
        whole.text = row.first + row.second;
        whole.facts.target = u"/tmp/folder/"_s + row.second;

        EXPECT_EQ(pieces.text, row.first + row.second);
        EXPECT_EQ(pieces.text.toString(), row.first + row.second);
        for (const PrinterOptions options :
             {PrinterOptions{false, false, false}, PrinterOptions{false, true, true},
              PrinterOptions{true, false, false}}) {
            const std::string printed = Printed(pieces, options);
            EXPECT_EQ(printed, Printed(whole, options));
            EXPECT_FALSE(printed.empty());
        }
    }
}

} // namespace
} // namespace tarvelo
