#include "MainWindow.h"

#include "AboutBox.h"
#include "DialogRunner.h"
#include "ElidedLabel.h"
#include "ErrorBox.h"
#include "ItemChooser.h"
#include "LogSaveDialog.h"
#include "LogView.h"
#include "MessageBoxes.h"
#include "RunController.h"
#include "SettingValidators.h"
#include "SettingsLocation.h"
#include "SettingsPanel.h"
#include "UiFont.h"
#include "WebSettingsDialog.h"
#include "WindowPlace.h"

#include "job/Messages.h"
#include "job/ShownText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>

// The icon lives in a static library's resources, which must be registered by name.
static void RegisterWindowResources()
{
    Q_INIT_RESOURCE(tarvelo);
}

// Every rendered size of the icon, so that the title bar and the task bar pick a sharp one at any
// scaling instead of a scaled 32 px picture.
static QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/tarvelo-%1.png").arg(size), QSize(size, size));
    return icon;
}

const QString MainWindow::kPublisherNotice = QStringLiteral("© Tarvelo project");
const QString MainWindow::kPublisherAddress = QStringLiteral("https://tarvelo.example.org/");
const QString MainWindow::kLogPrompt = QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。");
const QString& MainWindow::kStoppedLine = tarvelo::app::RunController::kStoppedLine;

using tarvelo::app::Anchor;
using tarvelo::app::RunGuarded;

namespace {

// The local path of a dropped item in the platform's own form; null for anything that is not
// a local file or folder.
QString DroppedPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    QString path = url.toLocalFile();
    // A folder may come as ".../name/"; the walk adds its own separator.
    while (path.size() > 1 && path.endsWith(u'/') && !path.endsWith(u":/"))
        path.chop(1);
    return QDir::toNativeSeparators(path);
}

// The message of a drop that runs nothing: every box whose rule refuses its text, with what it
// holds and what it takes.
QString RefusedSettingsMessage(const QList<tarvelo::Setting>& refused,
                               const tarvelo::app::SettingsPanel& panel)
{
    QString text
        = QStringLiteral("設定に使えない値があるため、処理を始めませんでした（議案は変更していません）。"
                         "赤い枠の欄を直してから、やり直してください。\n");
    for (const tarvelo::Setting setting : refused) {
        const QString value = panel.Text(setting);
        const QString name = tarvelo::messages::SettingBoxName(setting);
        const QString what = value.isEmpty()
            ? QStringLiteral("「%1」が空欄です").arg(name)
            : QStringLiteral("「%1」の値 '%2'").arg(name, tarvelo::ShownText(value));
        text += QStringLiteral("\n・%1：%2").arg(what, tarvelo::app::SettingAdvice(setting));
    }
    return text;
}

// Of several chosen files only those named gian.htm are formatted, as of several dropped items;
// the log says which were passed over, so that none is skipped unseen.
QStringList PassedOverNotes(const QStringList& chosenFiles)
{
    QStringList notes;
    if (chosenFiles.size() < 2)
        return notes; // a lone file is formatted whatever its name
    for (const QString& file : chosenFiles)
        if (QFileInfo(file).fileName() != QLatin1String("gian.htm"))
            notes.append(QStringLiteral("選択したファイル %1 は gian.htm ではないため、処理しませんでした。")
                             .arg(file));
    return notes;
}

QString CloseDuringRunQuestion(int done, int known)
{
    const QString counts
        = known >= 0 ? QStringLiteral("%1 / %2").arg(done).arg(known) : QStringLiteral("%1 件完了").arg(done);
    return QStringLiteral("処理中です（%1）。中止して閉じますか？").arg(counts);
}

QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = DroppedPath(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace

namespace {
tarvelo::app::SettingsLocation LocationFor(const QString& settingsFolder)
{
    if (settingsFolder.isEmpty())
        return tarvelo::app::ChooseSettingsLocation(QCoreApplication::applicationDirPath(),
                                                    tarvelo::app::UserSettingsFolder());
    const QString file = QDir::toNativeSeparators(
        QFileInfo(QDir(settingsFolder), QStringLiteral("set.ini")).absoluteFilePath());
    return {file, file};
}
} // namespace

MainWindow::MainWindow(QString settingsFolder, QWidget* parent) : QWidget(parent), log_(kLogPrompt)
{
    const tarvelo::app::SettingsLocation location = LocationFor(settingsFolder);
    settingsFile_ = location.file;
    settingsReadFile_ = location.readFile;
    RegisterWindowResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tarvelo"));
    setWindowIcon(ApplicationIcon());
    setFont(tarvelo::app::UiFont());
    dialogChooser_ = std::make_unique<tarvelo::app::DialogItemChooser>();
    chooser_ = dialogChooser_.get();
    CreateControls();
    resize(kDesignedWidth, kDesignedHeight + MenuBarHeight());

    runs_ = std::make_unique<tarvelo::app::RunController>(log_, settings_->View());
    connect(runs_.get(), &tarvelo::app::RunController::runStarted, this, [this] {
        logView_->HoldUpdates(true);
        logView_->NoteRunStarted();
        statusTimer_->start();
        UpdateRunControls();
    });
    connect(runs_.get(), &tarvelo::app::RunController::progressed, this, [this] {
        UpdateRunControls();
        UpdateStatus();
    });
    connect(runs_.get(), &tarvelo::app::RunController::dropFailed, this,
            [this](const QString& message) { tarvelo::app::ShowErrorBox(this, message); });
    connect(runs_.get(), &tarvelo::app::RunController::runEnded, this, &MainWindow::RunEnded);
    connect(checkOnlyBox_, &QCheckBox::toggled, runs_.get(), &tarvelo::app::RunController::SetCheckOnly);

    connect(stopButton_, &QPushButton::clicked, this, [this] { RequestStop(false); });
    stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stopShortcut_, &QShortcut::activated, this, [this] { RequestStop(false); });
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(200);
    connect(statusTimer_, &QTimer::timeout, this, &MainWindow::UpdateStatus);
    UpdateRunControls();

    urlOpener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    Start();
}

MainWindow::~MainWindow()
{
    // A run still going on ends first: its jobs write to the log and read the settings.
    runs_.reset();
    // The pane goes with the window; the model must not call into it afterwards.
    log_.setListener({});
}

void MainWindow::CreateControls()
{
    settings_ = new tarvelo::app::SettingsPanel(this, kStatusRowHeight, anchors_);
    CreateLogView();
    CreateNotes();
    PlaceStatusRow();
    CreateCheckOnlyBox();
    CreateFixLinksBox();
    CreateMenuBar();
    // Everything designed stands in the client area below the bar, at its designed place there.
    anchors_.MoveDown(MenuBarHeight());
    anchors_.Apply(QSize(kDesignedWidth, kDesignedHeight + MenuBarHeight()));

    // Smallest: the designed width, so that no box is cut off, and a log pane of three lines.
    const int paneFloor = logView_->fontMetrics().lineSpacing() * 3 + 2 * logView_->frameWidth()
        + logView_->horizontalScrollBar()->sizeHint().height() + 4;
    setMinimumSize(kDesignedWidth, MenuBarHeight() + kDesignedHeight - logView_->height() + paneFloor);
    // The eight boxes in their designed order, then the check boxes, then the log, and around.
    settings_->ChainTabStops({checkOnlyBox_, fixLinksBox_, logView_});
}

// The window's commands, in one bar above the designed controls, reached with Alt (or F10) and
// the underlined letters as on Windows.
void MainWindow::CreateMenuBar()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    // Always inside the window, on any desktop: the client area's places are measured below it.
    menuBar_->setNativeMenuBar(false);

    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* chooseFiles
        = file->addAction(QStringLiteral("ファイルを選択(&O)…"), this, &MainWindow::ChooseFiles);
    chooseFiles->setObjectName(QStringLiteral("chooseFilesAction"));
    chooseFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* chooseFolder
        = file->addAction(QStringLiteral("フォルダを選択(&D)…"), this, &MainWindow::ChooseFolder);
    chooseFolder->setObjectName(QStringLiteral("chooseFolderAction"));
    saveLogAction_ = file->addAction(QStringLiteral("ログを保存(&S)…"), this, &MainWindow::SaveLogAs);
    saveLogAction_->setObjectName(QStringLiteral("saveLogAction"));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了(&X)"), this, [this] { close(); });
    quit->setObjectName(QStringLiteral("quitAction"));

    settingsMenu_ = menuBar_->addMenu(QStringLiteral("設定(&S)"));
    settingsMenu_->setObjectName(QStringLiteral("settingsMenu"));
    // The same switch as the check box beside the publisher's link, each showing the other's state.
    QAction* checkOnly = settingsMenu_->addAction(QStringLiteral("チェックのみ（書き換えない）(&C)"));
    checkOnly->setObjectName(QStringLiteral("checkOnlyAction"));
    checkOnly->setCheckable(true);
    connect(checkOnly, &QAction::toggled, checkOnlyBox_, &QCheckBox::setChecked);
    connect(checkOnlyBox_, &QCheckBox::toggled, checkOnly, &QAction::setChecked);
    QAction* fixLinks = settingsMenu_->addAction(QStringLiteral("リンクを修正する(&L)"));
    fixLinks->setObjectName(QStringLiteral("fixLinksAction"));
    fixLinks->setCheckable(true);
    fixLinks->setChecked(fixLinksBox_->isChecked());
    connect(fixLinks, &QAction::toggled, fixLinksBox_, &QCheckBox::setChecked);
    connect(fixLinksBox_, &QCheckBox::toggled, fixLinks, &QAction::setChecked);
    settingsMenu_->addSeparator();
    QAction* web = settingsMenu_->addAction(QStringLiteral("外部リンクの設定(&W)…"), this, &MainWindow::ShowWebSettings);
    web->setObjectName(QStringLiteral("webSettingsAction"));
    // Further settings entries (the web settings, link fixing) are added to SettingsMenu(), below.

    QMenu* help = menuBar_->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = help->addAction(QStringLiteral("バージョン情報(&A)…"), this, &MainWindow::ShowAbout);
    about->setObjectName(QStringLiteral("aboutAction"));

    // F10 opens the bar from the keyboard, as on Windows (Alt does through the bar itself).
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        if (!menuBar_->actions().isEmpty())
            menuBar_->setActiveAction(menuBar_->actions().constFirst());
    });

    menuBar_->ensurePolished();
    menuBar_->setGeometry(0, 0, kDesignedWidth, menuBar_->sizeHint().height());
}

int MainWindow::MenuBarHeight() const
{
    return menuBar_ ? menuBar_->height() : 0;
}

void MainWindow::CreateLogView()
{
    logView_ = new tarvelo::app::LogView(this);
    logView_->setObjectName(QStringLiteral("logView"));
    logView_->setGeometry(8, 8, 534, 185);
    logView_->setFont(tarvelo::app::UiFont()); // the pane's own font, of the same face and size
    logView_->Follow(log_);
    connect(logView_, &tarvelo::app::LogView::saveRequested, this, &MainWindow::SaveLogAs);
    connect(logView_, &tarvelo::app::LogView::clearRequested, this, &MainWindow::ClearLog);
    // Only the log pane grows with the window; everything below it keeps to the bottom edge.
    anchors_.Add(logView_, Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom);
}

// The backup warning and the publisher's link, at the foot of the window.
void MainWindow::CreateNotes()
{
    auto* backupWarning
        = new QLabel(QStringLiteral("※注意：必ずバックアップを取ってから実行してください。"), this);
    backupWarning->setObjectName(QStringLiteral("backupWarning"));
    backupWarning->setTextFormat(Qt::PlainText);
    backupWarning->move(293, 374 + kStatusRowHeight);
    backupWarning->adjustSize();
    // The note ends inside the window at its designed size, whatever the width of the font: a
    // wider face moves it left (nothing stands to its left on that line).
    const int noteRoom = kDesignedWidth - 8;
    if (backupWarning->geometry().right() + 1 > noteRoom)
        backupWarning->move(std::max(8, noteRoom - backupWarning->width()), backupWarning->y());
    anchors_.Add(backupWarning, Anchor::Left | Anchor::Bottom);

    auto* publisherLink = new QLabel(this);
    publisherLink->setObjectName(QStringLiteral("publisherLink"));
    publisherLink->setTextFormat(Qt::RichText);
    publisherLink->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(kPublisherAddress, kPublisherNotice.toHtmlEscaped()));
    publisherLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    publisherLink->setOpenExternalLinks(false);
    publisherLink->setFocusPolicy(Qt::NoFocus); // not a tab stop
    publisherLink->move(457, 395 + kStatusRowHeight);
    publisherLink->adjustSize();
    connect(publisherLink, &QLabel::linkActivated, this, &MainWindow::OpenPublisherAddress);
    anchors_.Add(publisherLink, Anchor::Left | Anchor::Bottom);
}

// At the left of the publisher's link, where the designed controls leave room (the backup note
// above it may move left); it moves with the bottom edge as they do. A tab stop after the eight
// boxes. Checking only: documents are checked but never rewritten. Off at start, never saved.
void MainWindow::CreateCheckOnlyBox()
{
    checkOnlyBox_ = new QCheckBox(QStringLiteral("チェックのみ（書き換えない）"), this);
    checkOnlyBox_->setObjectName(QStringLiteral("checkOnlyBox"));
    checkOnlyBox_->setFocusPolicy(Qt::StrongFocus);
    checkOnlyBox_->move(8, 394 + kStatusRowHeight);
    checkOnlyBox_->adjustSize();
    anchors_.Add(checkOnlyBox_, Anchor::Left | Anchor::Bottom);
}

// Right of the check-only box, on the same line. Fixing links: a link whose right form is certain
// (letter case, "\" between folders, a path into the clerk's own disk) is written fixed. Kept
// in the settings file with the eight boxes.
void MainWindow::CreateFixLinksBox()
{
    fixLinksBox_ = new QCheckBox(QStringLiteral("リンクを修正する"), this);
    fixLinksBox_->setObjectName(QStringLiteral("fixLinksBox"));
    fixLinksBox_->setFocusPolicy(Qt::StrongFocus);
    fixLinksBox_->setToolTip(QStringLiteral(
        "大文字・小文字の違い、フォルダの区切りの「\\」、自分のパソコンを指すリンクを、確実に直せるときだけ直します"));
    fixLinksBox_->move(checkOnlyBox_->geometry().right() + 1 + 16, checkOnlyBox_->y());
    fixLinksBox_->adjustSize();
    settings_->AttachFixLinksBox(fixLinksBox_);
    anchors_.Add(fixLinksBox_, Anchor::Left | Anchor::Bottom);
}

// The status line under the log pane with the stop button at its right end.
void MainWindow::PlaceStatusRow()
{
    const int top = 8 + 185 + 4;
    stopButton_ = new QPushButton(QStringLiteral("中止"), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->setGeometry(kDesignedWidth - 8 - 75, top, 75, 23);
    stopButton_->setFocusPolicy(Qt::NoFocus); // the tab cycle stays the boxes and the pane
    stopButton_->setToolTip(QStringLiteral("いまの議案を書き終えたところで止めます（Esc）"));
    statusLine_ = new tarvelo::app::ElidedLabel(this); // a long summary ends in "…", whole in its tool tip
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setGeometry(8, top, stopButton_->x() - 6 - 8, 23);
    anchors_.Add(statusLine_, Anchor::Left | Anchor::Right | Anchor::Bottom);
    anchors_.Add(stopButton_, Anchor::Right | Anchor::Bottom);
}

void MainWindow::Start()
{
    setAcceptDrops(true);
    RunGuarded(this, [this] { settings_->Load(settingsReadFile_); });
}

bool MainWindow::SaveSettingsIfConfirmed()
{
    if (!settings_->Changed())
        return true;
    using tarvelo::app::DialogResult;
    using tarvelo::app::MessageButton;
    const DialogResult answer = tarvelo::app::ShowMessageBox(
        this, QStringLiteral("設定を保存しますか？"), tarvelo::app::MessageKind::Confirmation,
        {MessageButton::Yes, MessageButton::No, MessageButton::Cancel});
    if (answer == DialogResult::Cancel)
        return false;
    if (answer != DialogResult::Yes)
        return true;
    // The user's own settings folder may not exist yet; if it cannot be made, the write below
    // fails and names the file.
    QDir().mkpath(QFileInfo(settingsFile_).absolutePath());
    // All eight at once, changed or not, so a failure leaves the previous file whole.
    settings_->Save(settingsFile_);
    // From now on the settings are read back from where they were written.
    settingsReadFile_ = settingsFile_;
    return true;
}

void MainWindow::OpenPublisherAddress()
{
    // A failure to open the address is not reported.
    if (urlOpener_)
        urlOpener_(QUrl(kPublisherAddress));
}

void MainWindow::RememberPlaceIn(const QString& stateFile)
{
    stateFile_ = stateFile;
    std::optional<tarvelo::app::WindowPlace> place = tarvelo::app::WindowStateFile(stateFile_).Read();
    if (!place)
        return;
    if (!place->heightWithMenuBar)
        place->normal.setHeight(place->normal.height() + MenuBarHeight());
    tarvelo::app::Restore(*this, *place);
}

void MainWindow::ReceiveDropFiles(const QStringList& paths)
{
    ReceiveItems(paths, {});
}

void MainWindow::ChooseFiles()
{
    const QStringList files = chooser_->ChooseFiles(this);
    if (!files.isEmpty())
        ReceiveItems(files, PassedOverNotes(files));
}

void MainWindow::ChooseFolder()
{
    const QString folder = chooser_->ChooseFolder(this);
    if (!folder.isEmpty())
        ReceiveItems({folder}, {});
}

void MainWindow::SetItemChooser(tarvelo::app::ItemChooser* chooser)
{
    chooser_ = chooser ? chooser : dialogChooser_.get();
}

void MainWindow::ShowWebSettings()
{
    tarvelo::app::WebSettingsDialog dialog(this, settings_->Web());
    if (tarvelo::app::DialogRunner::Exec(dialog) == QDialog::Accepted)
        settings_->SetWeb(dialog.settings());
}

void MainWindow::ShowAbout()
{
    tarvelo::app::AboutBox box(this, tarvelo::app::AboutBox::LicensesFolder(), [this](const QUrl& url) {
        // A failure to open the address or the folder is not reported.
        if (urlOpener_)
            urlOpener_(url);
    });
    tarvelo::app::DialogRunner::Exec(box);
}

// A drop, or the items chosen through the menu; notes are said when its run begins.
void MainWindow::ReceiveItems(const QStringList& paths, const QStringList& notes)
{
    // Every box's text is what a job would use: while one of them is refused, nothing runs, so
    // that all of them can be put right at once instead of one failed run at a time.
    const QList<tarvelo::Setting> refused = settings_->Refused();
    if (!refused.isEmpty()) {
        RefuseDrop(refused);
        return;
    }
    // The web settings are checked when they are chosen; a settings file may still hold one that
    // cannot be used (a password in the proxy's address): nothing runs another way than set.
    if (const std::optional<QString> problem = settings_->Web().Problem()) {
        tarvelo::app::ShowErrorBox(this, QStringLiteral("外部リンクの設定：%1").arg(*problem));
        return;
    }
    // A drop that starts a run takes every box as it stands, a half-typed one too.
    if (!runs_->Running())
        settings_->CommitAll();
    runs_->SetWeb(settings_->Web());
    runs_->Receive(paths, notes);
}

bool MainWindow::JobRunning() const
{
    return runs_->Running();
}

int MainWindow::WaitingDrops() const
{
    return runs_->WaitingDrops();
}

void MainWindow::SetProbe(tarvelo::WebProbe* probe)
{
    runs_->SetProbe(probe);
}

void MainWindow::RequestStop(bool closing)
{
    runs_->RequestStop(closing);
}

// Said once the drop has returned, so that the program the items came from is not kept waiting
// on the message; the first box named then takes the focus.
void MainWindow::RefuseDrop(const QList<tarvelo::Setting>& refused)
{
    const QString message = RefusedSettingsMessage(refused, *settings_);
    QMetaObject::invokeMethod(
        this,
        [this, message, first = refused.first()] {
            tarvelo::app::ShowMessageBox(this, message, tarvelo::app::MessageKind::Warning,
                                         {tarvelo::app::MessageButton::Ok});
            settings_->FocusBox(first);
        },
        Qt::QueuedConnection);
}

void MainWindow::RunEnded()
{
    statusTimer_->stop();
    logView_->HoldUpdates(false);
    UpdateRunControls();
    UpdateStatus();
    logView_->NoteRunEnded(runs_->StatusText()); // the saved log's sum of the run
    if (runs_->ClosingAfterRun()) {
        closeNow_ = true;
        close();
    }
}

void MainWindow::SaveLogAs()
{
    if (JobRunning())
        return;
    RunGuarded(this, [&] { tarvelo::app::AskAndSaveLog(this, *logView_, stateFile_); });
}

void MainWindow::ClearLog()
{
    if (JobRunning())
        return;
    log_.Clear();
    log_.Add(kLogPrompt);
    runs_->ForgetLastRun();
    UpdateStatus();
}

void MainWindow::UpdateRunControls()
{
    const bool running = runs_ && runs_->Running();
    stopButton_->setEnabled(running && !runs_->Stopping());
    stopShortcut_->setEnabled(running);
    saveLogAction_->setEnabled(!running);
    logView_->SetKeepingAllowed(!running);
}

void MainWindow::UpdateStatus()
{
    const QString text = runs_->StatusText();
    if (statusLine_->text() != text)
        statusLine_->setText(text);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    menuBar_->setGeometry(0, 0, width(), menuBar_->height());
    anchors_.Apply(size());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closeNow_) {
        KeepPlace();
        event->accept();
        return;
    }
    if (runs_->ClosingAfterRun()) { // answered already; the run is being stopped
        event->ignore();
        return;
    }
    // The run is asked about first: いいえ keeps the window and the run going.
    if (JobRunning() && !StopRunToClose()) {
        event->ignore();
        return;
    }
    bool goOn = false;
    // A failed save shows its error and keeps the window open; so does キャンセル (a run stopped
    // above stays stopped).
    if (!RunGuarded(this, [&] { goOn = SaveSettingsIfConfirmed(); }) || !goOn) {
        event->ignore();
        return;
    }
    if (JobRunning()) {
        // The window must outlive the run that is writing to it: close when it ends.
        RequestStop(true);
        event->ignore();
        return;
    }
    KeepPlace();
    event->accept();
}

// 「処理中です（25 / 50）。中止して閉じますか？」 with the documents of the drop in hand as the run
// knows them. はい stops the run as 中止 does; true then.
bool MainWindow::StopRunToClose()
{
    const bool stop = tarvelo::app::AskYesNo(
        this, CloseDuringRunQuestion(runs_->DocumentsDoneInDrop(), runs_->DocumentsInDropKnown()));
    if (stop)
        RequestStop(false);
    return stop;
}

void MainWindow::KeepPlace() const
{
    if (!stateFile_.isEmpty())
        tarvelo::app::WindowStateFile(stateFile_).Write(tarvelo::app::PlaceOf(*this));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction); // the dropped items stay where they are
    event->accept();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (DroppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The run goes on a thread of its own (or waits its turn): the program the items came from is
    // not kept waiting.
    ReceiveDropFiles(paths);
}
