#pragma once
// The main window: the boxes of the eight settings, the run log pane, the backup warning and
// the publisher's link. It is the host of every job that a drop starts: jobs read the settings
// from the boxes at the moment they need them and write to the pane's log.
//
// Start-up (Start) makes the window a drop target and loads "set.ini" into the boxes.
// Closing after an edit asks whether to save all eight settings (はい, いいえ, キャンセル); a failed
// save, or キャンセル, keeps the window open.
//
// A run is the jobs of one drop, or of several drops one after the other. While it runs the
// window keeps answering (at each document, each sheet page and while web probes are awaited):
// the status line under the log shows how far it is and how many drops wait, the boxes can be
// edited, and 中止 (or Esc) stops it. A stop lets the document in hand be written whole, gives up
// the web probes still out, drops the waiting drops and logs one line. A drop that arrives during
// a run waits its turn; a close during a run stops it the same way and closes when it has ended.
// After a run the status line sums it up.

#include "Anchors.h"

#include "job/BillJob.h"
#include "job/RunLog.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QTimer;
class QUrl;

namespace tarvelo::app {
class LogView;
}

class MainWindow : public QWidget, public tarvelo::JobHost {
    Q_OBJECT
public:
    // The status row (status line and stop button) stands between the log pane and the boxes;
    // the window is that much taller than the boxes and the pane alone need.
    static constexpr int kStatusRowHeight = 28;
    static constexpr int kDesignedWidth = 550; // client area at 96 dots per inch
    static constexpr int kDesignedHeight = 420 + kStatusRowHeight;

    // settingsFolder: where "set.ini" is read and written; empty means the place the window
    // chooses (beside the executable when that folder is writable, else the user's own folder).
    explicit MainWindow(QString settingsFolder = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // The controls, as designed.
    QGroupBox* ruleGroup;
    QLabel* ruleWidthLabel;
    QLabel* ruleLengthLabel;
    QLabel* ruleThicknessLabel;
    QLabel* ruleColorLabel;
    QLineEdit* ruleWidthEdit;
    QLineEdit* ruleLengthEdit;
    QLineEdit* ruleThicknessEdit;
    QLineEdit* ruleColorEdit;
    QLabel* searchLabel;
    QLineEdit* searchEdit;
    QGroupBox* spacingGroup;
    QLabel* cellSpacingLabel;
    QLineEdit* cellSpacingEdit;
    tarvelo::app::LogView* logView;
    QGroupBox* folderGroup;
    QLabel* budgetFolderLabel;
    QLineEdit* budgetFolderEdit;
    QLabel* settlementFolderLabel;
    QLineEdit* settlementFolderEdit;
    QLabel* backupWarning;
    QLabel* publisherLink;
    QLabel* statusLine;
    QPushButton* stopButton;
    // Checking only: documents are checked but never rewritten. Off at start, never saved.
    QCheckBox* checkOnlyBox;

    // Set by any edit of a settings box, cleared only when the settings have been loaded.
    bool settingsChanged = false;

    // Handlers.
    // Full paths, in drop order. Run at once when no run is going on, else queued behind it.
    void ReceiveDropFiles(const QStringList& paths);
    void Start();
    void OpenPublisherAddress();
    // False when the user chose キャンセル. Throws when the settings cannot be saved.
    bool SaveSettingsIfConfirmed();
    void MarkSettingsChanged();
    // 中止: see the class comment. closing: the window closes once the run has ended.
    void RequestStop(bool closing = false);
    void SaveLogAs(); // asks for a file and writes the log there
    void ClearLog();  // back to the prompt line; not while a run goes on

    // The job host.
    // Throws, naming the box, for a value its box would not accept (one loaded from the file,
    // or one half typed).
    QString SettingText(tarvelo::Setting setting) const override;
    tarvelo::RunLog& Log() override;
    void ProcessMessages() override;
    tarvelo::WebProbe& Probe() override;
    bool StopRequested() const override { return stopRequested_; }
    bool CheckOnly() const override;
    void DocumentStarted(const QString& fileName) override;
    void DocumentFinished(const QString& fileName, bool rewritten) override;
    void SheetPageStarted(const QString& fileName) override;
    void LinkChecked() override { ++run_.linksChecked; }

    const tarvelo::RunLogModel& LogModel() const { return log_; }
    QString SettingsFilePath() const { return settingsFile_; }
    QLineEdit* EditFor(tarvelo::Setting setting) const;
    bool JobRunning() const { return jobDepth_ > 0; }
    int WaitingDrops() const { return int(pendingDrops_.size()); }

    // Replaceable from outside, defaulting to the real thing: the web probe (null: the standard
    // one, which probes side by side; a probe set here is not owned) and what opens the
    // publisher's address.
    void SetProbe(tarvelo::WebProbe* probe);
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener_ = std::move(opener); }

    static const QString kPublisherNotice;
    static const QString kPublisherAddress;
    static const QString kLogPrompt;
    static const QString kStoppedLine;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the status line shows during a run and sums up after it.
    struct RunProgress {
        int documentsInDrop = 0; // started in the drop being handled
        int documentsRewritten = 0;
        int documentsNotRewritten = 0;
        int linksChecked = 0;
        int firstLogLine = 0; // problems are the red lines from here on
        int probesAskedBefore = 0;
        int probesAnsweredBefore = 0;
        QString currentDocument;
        QString currentSheet; // empty while the document itself is handled
        QElapsedTimer clock;
    };
    struct DocumentCounter;

    void CreateControls();
    void PlaceStatusRow();
    void CreateCheckOnlyBox();
    void LoadSettings();
    void RunPendingDrops();
    void RunDrop(const QStringList& paths);
    void KeepAnswering(bool always);
    void UpdateRunControls();
    void UpdateStatus();
    QString RunningStatus() const;
    QString Summary() const;

    QString settingsFile_;     // where the settings are written
    QString settingsReadFile_; // where they were read from when the window opened
    tarvelo::RunLogModel log_;
    std::unique_ptr<tarvelo::WebProbe> ownProbe_;
    tarvelo::WebProbe* probe_ = nullptr;
    std::function<void(const QUrl&)> urlOpener_;
    tarvelo::app::AnchorLayout anchors_{QSize(kDesignedWidth, kDesignedHeight)};
    int jobDepth_ = 0;
    bool closeAfterJob_ = false; // a close was answered while a job ran
    bool closeNow_ = false;      // that job has ended: close without asking again
    bool stopRequested_ = false;
    int droppedByStop_ = 0; // waiting drops given up by the stop
    QList<QStringList> pendingDrops_;
    RunProgress run_;
    std::unique_ptr<DocumentCounter> counter_;
    QTimer* statusTimer_ = nullptr;
    QShortcut* stopShortcut_ = nullptr;
    QElapsedTimer sinceAnswered_;
};
