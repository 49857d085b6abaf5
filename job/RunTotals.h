#pragma once
// What a run did, counted once from its log lines by their kinds and levels: the window's status
// line and the command's summary both show these counts.

#include "job/RunLog.h"

namespace tarvelo {

struct RunTotals {
    int documentsFormatted = 0; // rewritten
    int rewritesRefused = 0;    // left as they were, of a run that rewrites (or given alone and no HTML)
    int checksStarted = 0;      // documents only checked: started ...
    int documentsChecked = 0;   // ... and read through
    int checksRefused = 0;      // checked, and holding what keeps a document from being rewritten
    int problems = 0;
    int cautions = 0;
    int linksFixed = 0;   // links fixed in the rewrite
    int linksFixable = 0; // fixes told of but not made (checking only)

    // Every document that was not rewritten for what it holds (the command's "not rewritten").
    int documentsRefused() const { return rewritesRefused + checksRefused; }

    // Counts one final line (its level is known).
    void Count(const LogLine& line);
};

} // namespace tarvelo
