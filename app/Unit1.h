#pragma once
// The main window: the boxes of the eight settings, the run log pane, the backup warning and
// the publisher's link. It is the host of every job that a drop starts: jobs read the settings
// from the boxes at the moment they need them and write to the pane's log.
//
// Start-up (FormCreate) makes the window a drop target and loads "set.ini" into the boxes.
// Closing after an edit asks whether to save all eight settings; a failed save keeps the window
// open. A drop or a close that arrives while a job lets events run (ProcessMessages) is handled
// at once, nested in that job; a close accepted there takes effect when the outermost job ends.

#include "Anchors.h"

#include "format/GianJob.h"
#include "format/RunLog.h"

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

class TForm1 : public QWidget, public tarvelo::JobHost {
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 550; // client area at 96 dots per inch
    static constexpr int kDesignedHeight = 420;

    // settingsFolder: where "set.ini" is read and written; empty means the executable's folder.
    explicit TForm1(QString settingsFolder = QString(), QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, as designed.
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* EditWidth;
    QLineEdit* EditLength;
    QLineEdit* EditSize;
    QLineEdit* EditColor;
    QLabel* Label5;
    QLineEdit* EditSearch;
    QGroupBox* GroupBox2;
    QLabel* Label6;
    QLineEdit* EditSpace;
    tarvelo::app::LogView* RichEdit1;
    QGroupBox* GroupBox3;
    QLabel* Label8;
    QLineEdit* EditYosan;
    QLabel* Label9;
    QLineEdit* EditKessan;
    QLabel* Label7;
    QLabel* LinkLabel1;

    // Set by any edit of a settings box, cleared only when the settings have been loaded.
    bool ChangedFlg = false;

    // Handlers.
    void ReceiveDropFiles(const QStringList& paths); // full paths, in drop order
    void FormCreate();
    void LinkLabel1LinkClick();
    void FormClose(); // throws when the settings cannot be saved
    void EditWidthChange();
    void EditSizeChange();
    void EditLengthChange();
    void EditColorChange();
    void EditSearchChange();
    void EditSpaceChange();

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

// The one main window, created by the program's entry point.
extern TForm1* Form1;
