#pragma once
// The context of one formatting job.

#include "files/FileExistsCache.h"
#include "job/JobHost.h"

#include <QString>

namespace tarvelo {

// The context of one formatting job: created empty for one file, gone when the job returns.
struct BillJob {
    explicit BillJob(JobHost& jobHost) : host(jobHost) {}

    JobHost& host;
    QString documentFolder; // folder of the document, ending with the separator
    QString documentName;   // document name without folder and extension
    // The name of the workbook last reached by a link (of the document, then of the sheets
    // walked) under a budget or settlement folder: the workbook whose sheet pages are walked.
    QString linkedWorkbook;

    // The existence tests of the job's local links. Files are taken not to change while the job
    // runs on its own; whenever it waits on the web (and window messages may run) this is cleared.
    FileExistsCache existence;
};

} // namespace tarvelo
