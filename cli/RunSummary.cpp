/*
 * Turns a run's totals into its closing text and its exit status; both functions only read the
 * totals and keep no state between calls.
 */
#include "cli/RunSummary.h"

#include <cstdio>

namespace tarvelo {

std::string SummaryLine(const RunTotals& totals, int linksChecked, bool checkOnly, bool fixLinks,
                        double seconds)
{
    char time[32];
    // Rounds to one decimal, so 0.44 gives "0.4"; a text over 31 characters would be cut to fit
    // the buffer.
    std::snprintf(time, sizeof time, "%.1f", seconds);
    std::string fixes;
    // Without link fixing this stays empty, and the text goes straight from the links checked to
    // the problems.
    if (fixLinks)
        fixes = checkOnly ? ", links fixable: " + std::to_string(totals.linksFixable)
                          : ", links fixed: " + std::to_string(totals.linksFixed);
    // Runs without cautions keep the line they always had.
    const std::string cautions = totals.cautions > 0 ? ", cautions: " + std::to_string(totals.cautions) : "";
    const int documents = checkOnly ? totals.documentsChecked : totals.documentsFormatted;
    return std::string("tarvelo-cli: ") + (checkOnly ? "documents checked: " : "documents formatted: ")
        + std::to_string(documents) + ", not rewritten: " + std::to_string(totals.documentsRefused())
        + ", links checked: " + std::to_string(linksChecked) + fixes
        + ", problems: " + std::to_string(totals.problems) + cautions + ", time: " + time + " s\n";
}

int ExitStatusOfLog(const RunTotals& totals)
{
    // Only the problem count decides: documents not rewritten do not raise the status by
    // themselves.
    return totals.problems > 0 ? 1 : 0;
}

} // namespace tarvelo
