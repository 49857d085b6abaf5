// The run's totals, counted from the log lines of real jobs by their kinds and levels: the
// documents formatted, checked or left as they were, the problems and the cautions.

#include "job/FormatBillDocument.h"
#include "job/RunTotals.h"

#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using test::TempDir;
using test::TestHost;

RunTotals Totals(const RunLogModel& log)
{
    RunTotals totals;
    for (const LogLine& line : log.lines())
        totals.Count(line);
    return totals;
}

TEST(RunTotalsTest, DocumentsAreCountedByWhatTheirJobsLogged)
{
    TempDir dir;
    const QString good = dir.write("good/gian.htm", "<a href=\"notes.htm\">\r\n");
    dir.write("good/notes.htm", "");
    const QString broken = dir.write("broken/gian.htm", "<a href=\"x.htm\">\r\n<a href=\"y.htm\">\r\n");
    const QString malformed = dir.write("malformed/gian.htm", "<a href=\"%ZZ\">\r\n");
    const QString picture = dir.write("picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));

    struct Row {
        const char* name;
        bool checkOnly;
        int formatted, rewritesRefused, checksStarted, checked, checksRefused, problems;
    };
    const Row rows[] = {
        // The malformed link's line is the refused one; two broken links; the picture is no HTML.
        {"rewriting", false, 2, 2, 0, 0, 0, 4},
        // Checked to its end, the malformed document counts as checked and as refused; a file
        // given alone that is no HTML is refused before any check starts.
        {"checking only", true, 0, 1, 3, 3, 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHost host;
        host.checkOnly = row.checkOnly;
        for (const QString& document : {good, broken, malformed})
            FormatBillDocument(host, document, false);
        FormatBillDocument(host, picture, true);
        // A caution, as a check reports one: counted apart from the problems.
        host.log.AddCaution(QStringLiteral("見出しがありません"), LogFacts());

        const RunTotals totals = Totals(host.log);
        EXPECT_EQ(totals.documentsFormatted, row.formatted);
        EXPECT_EQ(totals.rewritesRefused, row.rewritesRefused);
        EXPECT_EQ(totals.checksStarted, row.checksStarted);
        EXPECT_EQ(totals.documentsChecked, row.checked);
        EXPECT_EQ(totals.checksRefused, row.checksRefused);
        EXPECT_EQ(totals.documentsRefused(), 2);
        EXPECT_EQ(totals.problems, row.problems) << host.logLines().join(u'\n').toStdString();
        EXPECT_EQ(totals.cautions, 1);
    }
}

TEST(RunTotalsTest, FixedAndFixableLinksAreCountedByTheirKinds)
{
    RunLogModel log;
    LogFacts fixed;
    fixed.kind = LogKind::LinkFixed;
    LogFacts fixable;
    fixable.kind = LogKind::LinkFixable;
    log.Add(QStringLiteral("リンクを修正しました：a → b"), fixed);
    log.Add(QStringLiteral("修正できます：c → d"), fixable);
    log.Add(QStringLiteral("修正できます：e → f"), fixable);
    const RunTotals totals = Totals(log);
    EXPECT_EQ(totals.linksFixed, 1);
    EXPECT_EQ(totals.linksFixable, 2);
    EXPECT_EQ(totals.problems + totals.cautions, 0);
}

} // namespace
} // namespace tarvelo
