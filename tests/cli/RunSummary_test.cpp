// The command's summary line and exit status from the run's totals: runs without cautions keep
// the line they always had; cautions are counted after the problems and leave the status at 0.

#include "cli/RunSummary.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

TEST(RunSummaryTest, CautionsAreCountedWhenThereAreSomeAndLeaveTheExitStatus)
{
    RunTotals formatted;
    formatted.documentsFormatted = 2;
    formatted.problems = 6;
    formatted.linksFixed = 3;
    RunTotals checked;
    checked.documentsChecked = 2;
    checked.checksRefused = 1;
    checked.rewritesRefused = 1;
    checked.linksFixable = 1;
    RunTotals cautioned = formatted;
    cautioned.problems = 0;
    cautioned.cautions = 4;

    struct Row {
        const char* name;
        RunTotals totals;
        bool checkOnly, fixLinks;
        const char* line;
        int status;
    };
    const Row rows[] = {
        {"a run as it always was", formatted, false, false,
         "tarvelo-cli: documents formatted: 2, not rewritten: 0, links checked: 22, problems: 6, time: 0.4 "
         "s\n",
         1},
        {"checking only, fixes told of", checked, true, true,
         "tarvelo-cli: documents checked: 2, not rewritten: 2, links checked: 22, links fixable: 1, "
         "problems: 0, "
         "time: 0.4 s\n",
         0},
        {"cautions and no problem", cautioned, false, true,
         "tarvelo-cli: documents formatted: 2, not rewritten: 0, links checked: 22, links fixed: 3, "
         "problems: 0, "
         "cautions: 4, time: 0.4 s\n",
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SummaryLine(row.totals, 22, row.checkOnly, row.fixLinks, 0.42), row.line);
        EXPECT_EQ(ExitStatusOfLog(row.totals), row.status);
    }
    RunTotals both = cautioned;
    both.problems = 1;
    EXPECT_EQ(ExitStatusOfLog(both), 1);
}

} // namespace
} // namespace tarvelo
