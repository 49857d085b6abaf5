#include "MainWindow.h"

#include "AboutBox.h"
#include "CloseQuestions.h"
#include "DialogRunner.h"
#include "ElidedLabel.h"
#include "ErrorBox.h"
#include "ItemChooser.h"
#include "LogSaveDialog.h"
#include "LogView.h"
#include "MenuBar.h"
#include "MessageBoxes.h"
#include "RunController.h"
#include "SettingsPanel.h"
#include "UiFont.h"
#include "WebSettingsDialog.h"
#include "WindowFoot.h"
#include "WindowPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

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

tarvelo::SettingsLocation LocationFor(const QString& settingsFolder)
{
    if (settingsFolder.isEmpty())
        return tarvelo::ChooseSettingsLocation(tarvelo::ProgramFolders::OfThisProgram());
    const QString file = QDir::toNativeSeparators(
        QFileInfo(QDir(settingsFolder), QStringLiteral("set.ini")).absoluteFilePath());
    return {file, file};
}
} // namespace

MainWindow::MainWindow(QString settingsFolder, QWidget* parent)
    : MainWindow(LocationFor(settingsFolder), parent)
{
}

MainWindow::MainWindow(const tarvelo::ProgramFolders& program, QWidget* parent)
    : MainWindow(tarvelo::ChooseSettingsLocation(program), parent)
{
}

MainWindow::MainWindow(const tarvelo::SettingsLocation& settingsPlace, QWidget* parent)
    : QWidget(parent)
    , settingsPlace_(settingsPlace)
    , log_(kLogPrompt)
{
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
    PlaceStatusRow();
    const tarvelo::app::WindowFoot foot = tarvelo::app::CreateWindowFoot(
        *this, kDesignedWidth, kStatusRowHeight, anchors_,
        QStringLiteral("<a href=\"%1\">%2</a>").arg(kPublisherAddress, kPublisherNotice.toHtmlEscaped()));
    connect(foot.publisherLink, &QLabel::linkActivated, this, &MainWindow::OpenPublisherAddress);
    checkOnlyBox_ = foot.checkOnlyBox;
    fixLinksBox_ = foot.fixLinksBox;
    settings_->AttachFixLinksBox(fixLinksBox_);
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

// The window's commands, in one bar above the designed controls (MenuBar.h).
void MainWindow::CreateMenuBar()
{
    tarvelo::app::MenuCommands commands;
    commands.chooseFiles = [this] { ChooseFiles(); };
    commands.chooseFolder = [this] { ChooseFolder(); };
    commands.saveLog = [this] { SaveLogAs(); };
    commands.quit = [this] { close(); };
    commands.webSettings = [this] { ShowWebSettings(); };
    commands.about = [this] { ShowAbout(); };
    const tarvelo::app::WindowMenuBar made
        = tarvelo::app::CreateWindowMenuBar(*this, kDesignedWidth, commands, *checkOnlyBox_, *fixLinksBox_);
    menuBar_ = made.bar;
    settingsMenu_ = made.settingsMenu;
    saveLogAction_ = made.saveLog;
    settings_->AttachCheckGroupActions(made.checkGroups);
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
    RunGuarded(this, [this] { settings_->Load(settingsPlace_.readFile); });
}

bool MainWindow::SaveSettingsIfConfirmed()
{
    return tarvelo::app::SaveSettingsIfConfirmed(*this, *settings_, settingsPlace_);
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
        ReceiveItems(files, tarvelo::app::PassedOverNotes(files));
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

void MainWindow::SetClock(const tarvelo::Clock* clock)
{
    clock_ = clock ? clock : &tarvelo::SystemClock();
    logView_->SetClock(clock_);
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
    if (const std::optional<QString> problem = settings_->Checks().Problem()) {
        tarvelo::app::ShowErrorBox(
            this, QStringLiteral("%1。「設定」メニューでチェックを選び直してください").arg(*problem));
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
    const QString message = settings_->RefusedMessage(refused);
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
    RunGuarded(this, [&] { tarvelo::app::AskAndSaveLog(this, *logView_, stateFile_, *clock_); });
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
    // Once the run stopped for a close has ended, the close already answered goes through.
    using tarvelo::app::CloseOutcome;
    const CloseOutcome outcome
        = closeNow_ ? CloseOutcome::Close : AskBeforeClose(*this, *runs_, *settings_, settingsPlace_);
    if (outcome != CloseOutcome::Close) {
        event->ignore();
        return;
    }
    KeepPlace();
    event->accept();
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
