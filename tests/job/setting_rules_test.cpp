#include "job/SettingRules.h"

#include "job/FormatBillDocument.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using test::TempDir;
using test::TestHost;
using namespace Qt::StringLiterals;

TEST(SettingRules, EachSettingTakesWhatItsRuleAllows)
{
    struct Row {
        const char* name;
        Setting setting;
        QString text;
        bool accepted;
    };
    const QString nul(QChar(u'\0'));
    const Row rows[] = {
        {"a width", Setting::RuleWidth, "1748", true},
        {"width at its ends", Setting::RuleWidth, "9999", true},
        {"width one", Setting::RuleWidth, "1", true},
        {"width zero", Setting::RuleWidth, "0", false},
        {"width above", Setting::RuleWidth, "10000", false},
        {"negative length", Setting::RuleLength, "-1", false},
        {"length as the conversion reads it", Setting::RuleLength, "+0525", true},
        {"length in hexadecimal", Setting::RuleLength, "$20D", true},
        {"length with blanks before", Setting::RuleLength, "  525", true},
        {"length not a number", Setting::RuleLength, "525pt", false},
        {"length too large for a number", Setting::RuleLength, "99999999999", false},
        {"thickness", Setting::RuleThickness, "99", true},
        {"thickness above", Setting::RuleThickness, "100", false},
        {"empty thickness", Setting::RuleThickness, "", false},
        {"spacing zero", Setting::CellSpacing, "0", true},
        {"spacing with a leading zero", Setting::CellSpacing, "05", true},
        {"spacing above", Setting::CellSpacing, "100", false},
        {"spacing with a sign", Setting::CellSpacing, "+5", false},
        {"spacing with a blank", Setting::CellSpacing, " 5", false},
        {"spacing with an attribute", Setting::CellSpacing, "5 onclick=x", false},
        {"spacing with a quote", Setting::CellSpacing, "5\"", false},
        {"spacing with a NUL", Setting::CellSpacing, "5" + nul + "x", false},
        {"empty spacing", Setting::CellSpacing, "", false},
        {"full-width digits", Setting::CellSpacing, u"５"_s, false},
        {"a colour", Setting::RuleColor, "#A0A0A0", true},
        {"lower-case hex", Setting::RuleColor, "#a0b0c0", true},
        {"a colour name in any case", Setting::RuleColor, "NaVy", true},
        {"grey spelt with e", Setting::RuleColor, "lightgrey", true},
        {"short hex", Setting::RuleColor, "#A0A", false},
        {"too many digits", Setting::RuleColor, "#A0A0A0A", false},
        {"not hex", Setting::RuleColor, "#GG0000", false},
        {"no such name", Setting::RuleColor, "navyx", false},
        {"a long s that folds to s", Setting::RuleColor, u"ſnow"_s, false},
        {"a Kelvin sign that folds to k", Setting::RuleColor, u"\u212Ahaki"_s, false},
        {"transparent", Setting::RuleColor, "transparent", false},
        {"a name and an event handler", Setting::RuleColor, "red' onmouseover='alert(1)", false},
        {"a name and a NUL", Setting::RuleColor, "red" + nul, false},
        {"empty colour", Setting::RuleColor, "", false},
        {"search: any text", Setting::RuleSearch, "<hr class='x'>", true},
        {"empty search", Setting::RuleSearch, "", true},
        {"folder: any text", Setting::BudgetFolder, u"予算 書"_s, true},
        {"empty folder", Setting::SettlementFolder, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SettingAccepts(row.setting, row.text), row.accepted);
    }
}

// What the rules take is written as the job always wrote it: the rule numbers as numbers, the
// spacing and the colour as they stand.
TEST(SettingRules, AcceptedValuesReachTheDocumentAsEver)
{
    TempDir dir;
    TestHost host;
    host.settings.set(Setting::RuleThickness, QStringLiteral("+2"));
    host.settings.set(Setting::RuleWidth, QStringLiteral("  0800"));
    host.settings.set(Setting::RuleLength, QStringLiteral("$20D"));
    host.settings.set(Setting::RuleColor, QStringLiteral("NaVy"));
    host.settings.set(Setting::CellSpacing, QStringLiteral("05"));
    const QString path
        = dir.write(QStringLiteral("gian.htm"), "<hr size=3\r\n>\r\n<table cellspacing=3 x>\r\n");

    FormatBillDocument(host, path, false);

    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")),
              "<hr size=2 width=800 style='width:525pt' noshade style='color:NaVy' align=left>\r\n"
              "<table cellspacing=05 x>\r\n");
}

} // namespace
} // namespace tarvelo
