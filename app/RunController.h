#pragma once
// Runs the jobs of dropped items on a worker thread of its own, so that the window's thread only
// shows: a drop runs at once when no run is going on, else it waits its turn behind the run. A run
// is the jobs of one drop, or of several drops one after the other.
//
// What the job does reaches the window's thread as queued calls: the log's lines in batches
// (QueuedRunLog), the start of each document and sheet page, the end of each document's rewrite,
// and the end of each drop. The job asks the controller, from its thread, only what is safe there:
// the settings (a SettingsView), whether to stop and whether to check only (atomic flags), and the
// web probe (which runs its probes on threads of its own and whose cancel is safe from any thread).
//
// A stop (RequestStop) sets the flag the job reads, gives up the probes still out (a job waiting
// on one is woken at once) and drops the waiting drops: the document in hand is still written
// whole, then the run ends with one line in the log.

#include "QueuedRunLog.h"

#include "job/RunLog.h"
#include "job/SettingsView.h"
#include "job/WebSettings.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace tarvelo {
class WebProbe;
}

namespace tarvelo::app {

class RunController : public QObject {
    Q_OBJECT
public:
    // log: the window's log, written on the window's thread only. settings: what jobs read.
    RunController(RunLogModel& log, const SettingsView& settings, QObject* parent = nullptr);
    // A run still going on is stopped and waited for: the document in hand is written whole.
    ~RunController() override;

    static const QString kStoppedLine;

    // Full paths, in drop order. Runs at once when no run is going on, else waits its turn.
    // notes: plain lines the log shows as the drop's run begins (what the window passed over).
    void Receive(const QStringList& paths, const QStringList& notes = {});
    // See the class comment. closing: the run is stopped for the window to close (the status
    // line says so); the window closes once runEnded comes.
    void RequestStop(bool closing);

    bool Running() const { return running_; }
    bool Stopping() const { return stopRequested_; }
    bool ClosingAfterRun() const { return closing_; }
    int WaitingDrops() const { return int(waitingDrops_.size()); }
    // The drop in hand: documents finished, and how many it holds once they are counted (-1
    // before). What the close prompt says of a run.
    int DocumentsDoneInDrop() const { return run_.documentsDoneInDrop; }
    int DocumentsInDropKnown() const;

    // The sum of the last run is forgotten (the log was cleared). Not while a run goes on.
    void ForgetLastRun();

    // Asked once as each document's job starts; may change at any time.
    void SetCheckOnly(bool checkOnly) { checkOnly_ = checkOnly; }
    // The web probe: null for the standard one (probes side by side); one set here is not owned.
    // Not while a run goes on.
    void SetProbe(WebProbe* probe);
    WebProbe& Probe();
    // How web links are checked; taken when the next run starts (a run keeps the settings it
    // started with). A changed proxy makes the standard probe anew.
    void SetWeb(const WebSettings& web) { nextWeb_ = web; }

    // What the status line shows: how far the run is, or the sum of the last run.
    QString StatusText() const;

Q_SIGNALS:
    // A run started, or it has ended (its last line is in the log).
    void runStarted();
    void runEnded();
    // A stop was asked for, or the run moved on: the status line may say something new.
    void progressed();
    // An error that a job let out ended a drop (the window shows it in the error box).
    void dropFailed(const QString& message);

private:
    class Host;
    struct DocumentCounter;
    // What the status line shows during a run and sums up after it (window's thread only).
    struct RunProgress {
        int documentsInDrop = 0; // started in the drop being handled
        int documentsDoneInDrop = 0;
        int firstLogLine = 0; // the run's lines, which its sum counts, are the ones from here on
        int probesAskedBefore = 0;
        int probesAnsweredBefore = 0;
        QString currentDocument;
        QString currentSheet; // empty while the document itself is handled
        QElapsedTimer clock;
        qint64 took = -1; // milliseconds, once the run has ended
    };

    struct Drop {
        QStringList paths;
        QStringList notes;
    };

    void StartNextDrop();
    void DropEnded(const QString& error);
    void EndRun();
    void TakeLog();
    QString RunningStatus() const;
    QString Summary() const;

    // Called from the job's thread: each posts its work to the window's thread.
    void PostDocumentStarted(const QString& fileName);
    void PostDocumentFinished();
    void PostSheetPageStarted(const QString& fileName);
    void TakeWebSettings();

    RunLogModel& log_;
    const SettingsView& settings_;
    QueuedRunLog queuedLog_;
    std::unique_ptr<WebProbe> ownProbe_;
    WebProbe* probe_ = nullptr;
    WebSettings web_;     // the running run's: read by its jobs, changed only between runs
    WebSettings nextWeb_; // the window's, for the next run
    std::unique_ptr<Host> host_;

    // Shared with the job's thread.
    std::atomic<bool> stopFlag_{false};
    std::atomic<bool> checkOnly_{false};
    std::atomic<int> linksChecked_{0};
    std::atomic<int> workbooksUnchecked_{0}; // documents (see JobHost::WorkbookUnchecked)

    // The window's thread only.
    bool running_ = false;
    bool stopRequested_ = false;
    bool closing_ = false;
    int droppedByStop_ = 0; // waiting drops given up by the stop
    QList<Drop> waitingDrops_;
    RunProgress run_;
    std::unique_ptr<DocumentCounter> counter_;
    std::thread worker_; // the drop being handled
};

} // namespace tarvelo::app
