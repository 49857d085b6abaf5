#pragma once
// What a formatting job sees of the window (or the headless command) that runs it.

#include "job/PageAnchorCache.h"
#include "job/SettingsView.h"
#include "job/WebReach.h"
#include "job/WebSettings.h"

#include <QString>

namespace tarvelo {

class RunLog;
class WebProbe;

// The window (or the headless command) that jobs run in.
class JobHost {
public:
    virtual ~JobHost() = default;
    // The settings as they stand: a job reads each setting when it needs it, from any thread.
    virtual const SettingsView& Settings() const = 0;
    virtual RunLog& Log() = 0;
    // The job is about to wait on a web link: a host that holds log lines back hands them on now,
    // so that the line saying what is awaited can be seen while it is.
    virtual void BeforeWebWait() {}
    virtual WebProbe& Probe() = 0;
    // The settings of the web check (whether web links are probed, the proxy the probe was made
    // with). The defaults unless the host holds others.
    virtual const WebSettings& Web() const
    {
        static const WebSettings defaults;
        return defaults;
    }
    // What the drop in hand reached of the web (kept by the intake's drop scope).
    WebReach webReach;
    // The anchor names of the pages that documents link into, for the whole run.
    PageAnchorCache pageAnchors;

    // True once the run is to end after the document in hand (the user stopped it in the
    // window, or the headless command's output went away). The job in hand still finishes its
    // document (the rewrite is never cut short) but checks no more links or sheets, and no
    // further document is started.
    virtual bool StopRequested() const { return false; }
    // Progress: a job begins a document, or a sheet page of a workbook. The window shows it;
    // headless nothing happens. Like every call here, made on the thread the job runs on.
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
    // The document's job left a workbook's sheets unchecked (it linked into neither workbook
    // folder, or to a workbook in a folder neither setting names) and said so in a note.
    virtual void WorkbookUnchecked(const QString& fileName) { (void)fileName; }
    // A link is being checked (a local target tested or a web address probed).
    virtual void LinkChecked() {}
};

} // namespace tarvelo
