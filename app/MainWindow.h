#pragma once
// The main window: the boxes of the eight settings, the run log pane, the backup warning and
// the publisher's link. It is the host of every job that a drop starts: jobs read the settings
// from the boxes at the moment they need them and write to the pane's log.
//
// Start-up (Start) makes the window a drop target and loads "set.ini" into the boxes.
// Closing after an edit asks whether to save all eight settings; a failed save keeps the window
// open. A drop or a close that arrives while a job lets events run (ProcessMessages) is handled
// at once, nested in that job; a close accepted there takes effect when the outermost job ends.

#include "Anchors.h"

#include "job/BillJob.h"
#include "job/RunLog.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QUrl;

namespace tarvelo::app {
class LogView;
}

class MainWindow : public QWidget, public tarvelo::JobHost {
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 550; // client area at 96 dots per inch
    static constexpr int kDesignedHeight = 420;

    // settingsFolder: where "set.ini" is read and written; empty means the executable's folder.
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

    // Set by any edit of a settings box, cleared only when the settings have been loaded.
    bool settingsChanged = false;

    // Handlers.
    void ReceiveDropFiles(const QStringList& paths); // full paths, in drop order
    void Start();
    void OpenPublisherAddress();
    void SaveSettingsIfConfirmed(); // throws when the settings cannot be saved
    void MarkSettingsChanged();

    // The job host.
    QString SettingText(tarvelo::Setting setting) const override;
    tarvelo::RunLog& Log() override;
    void ProcessMessages() override;
    tarvelo::WebProbe& Probe() override;

    const tarvelo::RunLogModel& LogModel() const { return log_; }
    QString SettingsFilePath() const;
    QLineEdit* EditFor(tarvelo::Setting setting) const;
    bool JobRunning() const { return jobDepth_ > 0; }

    // Replaceable from outside, defaulting to the real thing: the web probe (null: the standard
    // one, which probes side by side; a probe set here is not owned) and what opens the
    // publisher's address.
    void SetProbe(tarvelo::WebProbe* probe) { probe_ = probe; }
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener_ = std::move(opener); }

    static const QString kPublisherNotice;
    static const QString kPublisherAddress;
    static const QString kLogPrompt;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void LoadSettings();

    QString settingsFolder_;
    tarvelo::RunLogModel log_;
    std::unique_ptr<tarvelo::WebProbe> ownProbe_;
    tarvelo::WebProbe* probe_ = nullptr;
    std::function<void(const QUrl&)> urlOpener_;
    tarvelo::app::AnchorLayout anchors_{QSize(kDesignedWidth, kDesignedHeight)};
    int jobDepth_ = 0;
    bool closeAfterJob_ = false; // a close was answered while a job ran
    bool closeNow_ = false;      // that job has ended: close without asking again
};
