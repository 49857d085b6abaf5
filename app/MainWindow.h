#pragma once
// The main window: a menu bar with the window's commands (MenuBar.h) above the designed client
// area, which holds the settings panel (the eight boxes), the run log pane, the status row and
// the foot (WindowFoot.h: the two check boxes, the backup warning, the publisher's link). Drops,
// and the files or folder chosen through the menu, start runs through the run controller, which
// runs the jobs on a thread of its own; the window's thread only shows.
//
// Start-up (Start) makes the window a drop target and loads "set.ini" into the boxes.
// Closing while a box differs from what was loaded or saved asks whether to save all eight
// settings (はい, いいえ, キャンセル); a failed save, or キャンセル, keeps the window open
// (CloseQuestions.h). The window's place and size are kept apart from the settings
// (RememberPlaceIn).
//
// A drop (or any call of ReceiveDropFiles) while a box holds a text its rule refuses runs nothing:
// one message names every such box, and no document is touched. The same for web settings, or a
// switch of a group of checks, that cannot be used (only a settings file can hold such). Beside
// the boxes the settings file keeps the link-fixing switch (a check box beside check-only), the
// web settings (their dialog in the settings menu) and the switches of the groups of checks
// (entries of the settings menu); all are saved and asked about with the boxes.
//
// A run is the jobs of one drop, or of several drops one after the other. While it runs the
// window answers as always: the status line under the log shows how far it is and how many drops
// wait, the boxes can be edited (an edit reaches the running job once it is finished and the
// setting's rule takes it), and 中止 (or Esc) stops it. A stop lets the document in hand be
// written whole, gives up the web probes still out, drops the waiting drops and logs one line. A
// drop that arrives during a run waits its turn. A close during a run first asks whether to stop
// it (いいえ keeps the window and the run); はい stops it as 中止 does, then the settings prompt is
// asked, and the window closes when the run has ended. After a run the status line sums it up.

#include "Anchors.h"

#include "files/SettingsLocation.h"
#include "job/RunLog.h"
#include "job/Settings.h"
#include "text/Clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QTimer;
class QUrl;

namespace tarvelo {
class WebProbe;
}

namespace tarvelo::app {
class ItemChooser;
class LogView;
class RunController;
class SettingsPanel;
} // namespace tarvelo::app

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The status row (status line and stop button) stands between the log pane and the boxes;
    // the window is that much taller than the boxes and the pane alone need.
    static constexpr int kStatusRowHeight = 28;
    // The designed client area at 96 dots per inch, below the menu bar: the window is
    // MenuBarHeight() taller.
    static constexpr int kDesignedWidth = 550;
    static constexpr int kDesignedHeight = 420 + kStatusRowHeight;

    // settingsFolder: where "set.ini" is read and written; empty means where the program's
    // folders say (files/SettingsLocation.h), as the command finds it.
    explicit MainWindow(QString settingsFolder = QString(), QWidget* parent = nullptr);
    // The settings where these folders say.
    explicit MainWindow(const tarvelo::ProgramFolders& program, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Full paths, in drop order. Run at once when no run is going on, else queued behind it.
    void ReceiveDropFiles(const QStringList& paths);
    // 「ファイルを選択…」 and 「フォルダを選択…」: what the chooser gives is run as a drop of those
    // items. Of several files, those not named gian.htm are passed over as a drop passes them,
    // and the log says which.
    void ChooseFiles();
    void ChooseFolder();
    void ShowAbout(); // 「バージョン情報」
    void Start();
    // Opens the window where the state file says it was left (see WindowPlace.h) and writes its
    // place there when it closes. Call before the window is first shown; without it the window
    // opens at its designed size where the system puts it and keeps nothing.
    void RememberPlaceIn(const QString& stateFile);
    void OpenPublisherAddress();
    // False when the user chose キャンセル. Throws when the settings cannot be saved.
    bool SaveSettingsIfConfirmed();
    // 中止: see the class comment. closing: the window closes once the run has ended.
    void RequestStop(bool closing = false);
    void SaveLogAs(); // asks for a file and writes the log there
    void ClearLog();  // back to the prompt line; not while a run goes on

    tarvelo::app::SettingsPanel& Settings() const { return *settings_; }
    // The log the pane shows (the window's thread only).
    tarvelo::RunLog& Log() { return log_; }
    const tarvelo::RunLogModel& LogModel() const { return log_; }
    QString SettingsFilePath() const { return settingsPlace_.file; }
    bool JobRunning() const;
    int WaitingDrops() const;

    // Replaceable from outside, defaulting to the real thing: the web probe (null: the standard
    // one, which probes side by side; a probe set here is not owned) and what opens the
    // publisher's address.
    void SetProbe(tarvelo::WebProbe* probe);
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    // What the two choosers ask (null: the platform's dialogs); one set here is not owned.
    void SetItemChooser(tarvelo::app::ItemChooser* chooser);
    // What tells the time of a run's start and the date offered for a saved log (null: the
    // system's clock); one set here is not owned.
    void SetClock(const tarvelo::Clock* clock);

    // The menu bar above the client area and its menus (MenuBar.h). Entries added to
    // SettingsMenu() go below its last entry, 「外部リンクの設定…」.
    QMenuBar* MenuBar() const { return menuBar_; }
    QMenu* SettingsMenu() const { return settingsMenu_; }
    int MenuBarHeight() const;

    static const QString kPublisherNotice;
    static const QString kPublisherAddress;
    static const QString kLogPrompt;
    static const QString& kStoppedLine; // the line that ends a stopped run

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MainWindow(const tarvelo::SettingsLocation& settingsPlace, QWidget* parent);
    void CreateControls();
    void CreateMenuBar();
    void ReceiveItems(const QStringList& paths, const QStringList& notes);
    void CreateLogView();
    void PlaceStatusRow();
    void ShowWebSettings();
    void RefuseDrop(const QList<tarvelo::Setting>& refused);
    void KeepPlace() const;
    void RunEnded();
    void UpdateRunControls();
    void UpdateStatus();

    tarvelo::SettingsLocation settingsPlace_; // where the settings are read and written
    QString stateFile_;                       // where the window's place is kept; empty: nowhere
    tarvelo::RunLogModel log_;
    std::function<void(const QUrl&)> urlOpener_;
    const tarvelo::Clock* clock_ = &tarvelo::SystemClock();
    tarvelo::app::AnchorLayout anchors_{QSize(kDesignedWidth, kDesignedHeight)};
    tarvelo::app::SettingsPanel* settings_ = nullptr;
    tarvelo::app::LogView* logView_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QCheckBox* checkOnlyBox_ = nullptr;
    QCheckBox* fixLinksBox_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* settingsMenu_ = nullptr;
    QAction* saveLogAction_ = nullptr;
    std::unique_ptr<tarvelo::app::ItemChooser> dialogChooser_;
    tarvelo::app::ItemChooser* chooser_ = nullptr;
    QShortcut* stopShortcut_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    // Last, so that it goes first: a run still going on ends before the log and the settings go.
    std::unique_ptr<tarvelo::app::RunController> runs_;
    bool closeNow_ = false; // the run stopped for a close has ended: close without asking again
};
