#pragma once
// What a formatting job sees of the window that runs it, and the context of one job.

#include "common/FileExistsCache.h"
#include "format/Settings.h"

#include <QString>

namespace tarvelo {

class RunLog;
class WebProbe;

// The window (or the headless command) that jobs run in.
class JobHost {
public:
    virtual ~JobHost() = default;
    // The setting's text at this very moment: a job reads each setting when it needs it.
    virtual QString SettingText(Setting setting) const = 0;
    virtual RunLog& Log() = 0;
    // Lets pending window messages run once (a new drop, an edit, a close request may be
    // handled nested here). Does nothing headless.
    virtual void ProcessMessages() = 0;
    virtual WebProbe& Probe() = 0;
};

// The context of one formatting job: created empty for one file, gone when the job returns.
struct GianJob {
    explicit GianJob(JobHost& host) : window(host) {}

    JobHost& window;
    QString GianFilePath;      // folder of the document, ending with the separator
    QString FileNameOnly;      // document name without folder and extension
    QString YosanOrKessan;     // the workbook folder setting being checked; empty while reading
    QString YosanFilePath;     // folder of the current workbook's sheet pages, ending with the separator
    QString YosanFileNameOnly; // name of the last linked workbook found under a workbook folder

    // The existence tests of the job's local links. Files are taken not to change while the job
    // runs on its own; whenever it waits on the web (and window messages may run) this is cleared.
    FileExistsCache existence;
};

} // namespace tarvelo
