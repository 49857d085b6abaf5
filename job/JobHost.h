#pragma once
// What a formatting job sees of the window (or the headless command) that runs it.

#include "job/Settings.h"

#include <QString>

#include <utility>

namespace tarvelo {

class RunLog;
class WebProbe;

// The window (or the headless command) that jobs run in.
class JobHost {
public:
    virtual ~JobHost() = default;
    // The setting's text at this very moment: a job reads each setting when it needs it.
    virtual QString SettingText(Setting setting) const = 0;
    // The same read, into known: returns whether the text differs from what known held, which
    // then holds the new text. A job that reads a setting for every line keeps its last text
    // here; a host whose values stand still answers without copying the text at all.
    virtual bool ReadSetting(Setting setting, QString& known) const
    {
        QString now = SettingText(setting);
        if (now == known)
            return false;
        known = std::move(now);
        return true;
    }
    // A host whose settings stand still while a job runs (the headless command) lends the
    // setting's text, for a job that reads it for every line to read it where it stands; null where
    // a setting may change during a run (the window), which a job then reads with ReadSetting.
    virtual const QString* SteadySettingText(Setting setting) const
    {
        (void)setting;
        return nullptr;
    }
    virtual RunLog& Log() = 0;
    // Lets pending window messages run once (a new drop, an edit, a close request may be
    // handled nested here). Does nothing headless.
    virtual void ProcessMessages() = 0;
    virtual WebProbe& Probe() = 0;

    // True once the run is to end after the document in hand (the user stopped it in the
    // window, or the headless command's output went away). The job in hand still finishes its
    // document (the rewrite is never cut short) but checks no more links or sheets, and no
    // further document is started.
    virtual bool StopRequested() const { return false; }
    // Progress: a job begins a document, or a sheet page of a workbook. The window shows it and
    // lets the user's input run there (a stop, an edit); headless nothing happens.
    virtual void DocumentStarted(const QString& fileName) { (void)fileName; }
    // The document's rewrite phase has ended: written back, or left as it was after an error.
    virtual void DocumentFinished(const QString& fileName, bool rewritten)
    {
        (void)fileName;
        (void)rewritten;
    }
    virtual void SheetPageStarted(const QString& fileName) { (void)fileName; }

    // Checking only: each document is read and its links and workbook sheets are checked, but
    // it is never rewritten. Asked once as each document's job starts.
    virtual bool CheckOnly() const { return false; }
    // A link is being checked (a local target tested or a web address probed).
    virtual void LinkChecked() {}
};

} // namespace tarvelo
