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
        pieces.level = LogLevel::Problem;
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

// Each line's level: cautions are printed by --quiet as problems are, in a colour of their own,
// and the JSON line carries "level" right after "error" (a problem exactly when "error" is true).
// A caution is counted apart from the problems.
TEST(LogPrinterTest, EveryLineCarriesItsLevelAndQuietKeepsCautions)
{
    const auto line = [](const QString& text, LogLevel level) {
        LogLine made;
        made.text = text;
        made.level = level;
        return made;
    };
    const LogLine lines[] = {
        line(u"/a/gian.htmの整形を開始します。"_s, LogLevel::Info),
        line(u"リンク切れ：x.htm"_s, LogLevel::Problem),
        line(u"注意：画像の代替テキストがありません"_s, LogLevel::Caution),
    };
    const auto printed = [&lines](PrinterOptions options, RunTotals* counts = nullptr) {
        std::ostringstream out;
        {
            LogPrinter printer(out, options);
            for (const LogLine& l : lines)
                printer.Print(l);
            printer.Flush();
            if (counts)
                *counts = printer.counts();
        }
        return out.str();
    };

    RunTotals counts;
    EXPECT_EQ(printed(PrinterOptions{false, false, false}, &counts),
              "/a/gian.htmの整形を開始します。\nリンク切れ：x.htm\n注意：画像の代替テキストがありません\n");
    EXPECT_EQ(counts.problems, 1);
    EXPECT_EQ(counts.cautions, 1);
    EXPECT_EQ(printed(PrinterOptions{false, false, true}),
              "リンク切れ：x.htm\n注意：画像の代替テキストがありません\n");
    EXPECT_EQ(printed(PrinterOptions{false, true, true}),
              "\x1b[31mリンク切れ：x.htm\x1b[0m\n\x1b[33m注意：画像の代替テキストがありません\x1b[0m\n");
    EXPECT_EQ(
        printed(PrinterOptions{true, false, false}),
        "{\"text\": \"/a/gian.htmの整形を開始します。\", \"error\": false, \"level\": \"info\", \"kind\": "
        "\"note\"}\n"
        "{\"text\": \"リンク切れ：x.htm\", \"error\": true, \"level\": \"problem\", \"kind\": \"note\"}\n"
        "{\"text\": \"注意：画像の代替テキストがありません\", \"error\": false, \"level\": \"caution\", "
        "\"kind\": \"note\"}\n");
}

} // namespace
} // namespace tarvelo
