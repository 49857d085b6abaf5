/*
 * Tallies a log line by level and again by kind, so one line can raise two counts.
 */
#include "job/RunTotals.h"

namespace tarvelo {

void RunTotals::Count(const LogLine& line)
{
    if (line.level == LogLevel::Problem)
        ++problems;
    else if (line.level == LogLevel::Caution)
        ++cautions;
    const bool checkOnly = line.facts.checkOnly;
    switch (line.facts.kind) {
    case LogKind::Start:
        // Starts are counted for checks only; a rewriting run's start adds 0.
        checksStarted += checkOnly ? 1 : 0;
        break;
    case LogKind::Done:
        ++(checkOnly ? documentsChecked : documentsFormatted);
        break;
    case LogKind::Refused:
        ++(checkOnly ? checksRefused : rewritesRefused);
        break;
    case LogKind::LinkFixed:
        ++linksFixed;
        break;
    case LogKind::LinkFixable:
        ++linksFixable;
        break;
    // Lines of other kinds still count above if they are problems or cautions.
    default:
        break;
    }
}

} // namespace tarvelo
