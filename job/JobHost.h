#pragma once
// What a formatting job sees of the window (or the headless command) that runs it.

#include "job/Settings.h"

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
    // True once the run is to end after the document in hand (the headless command's output
    // went away): a walk or a drop starts no further document.
    virtual bool StopRequested() const { return false; }
};

} // namespace tarvelo
