#pragma once
// How the headless command ends a run: the summary line on standard error and the exit status,
// both from the run's totals (RunTotals, counted from the log lines as they were printed).

#include "job/RunTotals.h"

#include <string>

namespace tarvelo {

// "tarvelo-cli: documents formatted: 2, not rewritten: 0, links checked: 22, problems: 6, time:
// 0.4 s" and a line end ("documents checked" when checking only). With links fixed it counts the
// fixes after the links checked (checking only, the fixes that could be made); "cautions: N"
// follows the problems only when there are some.
std::string SummaryLine(const RunTotals& totals, int linksChecked, bool checkOnly, bool fixLinks,
                        double seconds);

// 1 when a line was a problem, else 0: cautions leave it as it is.
int ExitStatusOfLog(const RunTotals& totals);

} // namespace tarvelo
