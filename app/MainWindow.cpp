#include "MainWindow.h"

#include "DialogRunner.h"
#include "ErrorBox.h"
#include "LogExport.h"
#include "LogView.h"
#include "MessageBoxes.h"
#include "SettingValidators.h"
#include "SettingsLocation.h"
#include "UiFont.h"

#include "files/IniFile.h"
#include "intake/DropIntake.h"
#include "job/Settings.h"
#include "text/Errors.h"
#include "web/StandardProbe.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <thread>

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
const QString MainWindow::kStoppedLine = QStringLiteral("中止しました。");

// Counts the documents of a drop on a thread of its own, so that the status line can say "n of m"
// once the count is in; given up when the drop ends first.
struct MainWindow::DocumentCounter {
    std::atomic<bool> cancel{false};
    std::atomic<int> total{-1}; // -1 until counted
    std::thread thread;

    explicit DocumentCounter(const QStringList& paths)
        : thread([this, paths] { total = tarvelo::CountDropDocuments(paths, cancel); })
    {
    }
    ~DocumentCounter()
    {
        cancel = true;
        thread.join();
    }
};

using tarvelo::DefaultSettingText;
using tarvelo::Setting;
using tarvelo::app::Anchor;
using tarvelo::app::RunGuarded;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize(); // labels size themselves to their text
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& designedText, const QRect& place)
{
    auto* edit = new QLineEdit(designedText, parent);
    edit->setGeometry(place);
    // A drop on a box is a drop on the window, not text to insert.
    edit->setAcceptDrops(false);
    return edit;
}

QGroupBox* MakeGroupBox(QWidget* parent, const QString& caption, const QRect& place)
{
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(place);
    return box;
}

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
    CreateControls();
    CreateCheckOnlyBox();
    resize(kDesignedWidth, kDesignedHeight);

    // Any edit of a settings box is a change to ask about on close.
    for (QLineEdit* box : {ruleWidthEdit, ruleLengthEdit, ruleThicknessEdit, ruleColorEdit, searchEdit,
                           cellSpacingEdit, budgetFolderEdit, settlementFolderEdit})
        connect(box, &QLineEdit::textChanged, this, &MainWindow::MarkSettingsChanged);
    connect(publisherLink, &QLabel::linkActivated, this, &MainWindow::OpenPublisherAddress);
    connect(stopButton, &QPushButton::clicked, this, [this] { RequestStop(false); });
    stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stopShortcut_, &QShortcut::activated, this, [this] { RequestStop(false); });
    connect(logView, &tarvelo::app::LogView::saveRequested, this, &MainWindow::SaveLogAs);
    connect(logView, &tarvelo::app::LogView::clearRequested, this, &MainWindow::ClearLog);
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(200);
    connect(statusTimer_, &QTimer::timeout, this, &MainWindow::UpdateStatus);
    UpdateRunControls();

    urlOpener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    Start();
}

MainWindow::~MainWindow()
{
    // The pane goes with the window; the model must not call into it afterwards.
    log_.setListener({});
    if (probe_)
        probe_->SetWaitingHook({});
}

void MainWindow::CreateControls()
{
    // Everything below the log pane stands lower by the status row.
    constexpr int below = kStatusRowHeight;
    ruleGroup = MakeGroupBox(this, QStringLiteral("線の設定"), QRect(8, 208 + below, 265, 150));
    ruleWidthLabel = MakeLabel(ruleGroup, QStringLiteral("幅"), 16, 28);
    ruleLengthLabel = MakeLabel(ruleGroup, QStringLiteral("長さ"), 16, 70);
    ruleThicknessLabel = MakeLabel(ruleGroup, QStringLiteral("太さ"), 144, 28);
    ruleColorLabel = MakeLabel(ruleGroup, QStringLiteral("色"), 144, 70);
    ruleWidthEdit = MakeEdit(ruleGroup, DefaultSettingText(Setting::RuleWidth), QRect(56, 24, 57, 21));
    ruleLengthEdit = MakeEdit(ruleGroup, DefaultSettingText(Setting::RuleLength), QRect(56, 67, 57, 21));
    ruleThicknessEdit
        = MakeEdit(ruleGroup, DefaultSettingText(Setting::RuleThickness), QRect(170, 24, 63, 21));
    ruleColorEdit = MakeEdit(ruleGroup, DefaultSettingText(Setting::RuleColor), QRect(170, 67, 63, 21));
    searchLabel = MakeLabel(ruleGroup, QStringLiteral("検索文字列"), 16, 112);
    searchEdit = MakeEdit(ruleGroup, DefaultSettingText(Setting::RuleSearch), QRect(82, 108, 151, 21));

    spacingGroup = MakeGroupBox(this, QStringLiteral("間隔の設定"), QRect(293, 209 + below, 156, 56));
    cellSpacingLabel = MakeLabel(spacingGroup, QStringLiteral("セル幅"), 16, 28);
    cellSpacingEdit = MakeEdit(spacingGroup, DefaultSettingText(Setting::CellSpacing), QRect(56, 24, 57, 21));

    logView = new tarvelo::app::LogView(this);
    logView->setGeometry(8, 8, 534, 185);
    logView->setFont(tarvelo::app::UiFont()); // the pane's own font, of the same face and size
    logView->Follow(log_);

    folderGroup = MakeGroupBox(this, QStringLiteral("フォルダ設定"), QRect(293, 271 + below, 249, 87));
    budgetFolderLabel = MakeLabel(folderGroup, QStringLiteral("予算書フォルダ名"), 16, 28);
    budgetFolderEdit
        = MakeEdit(folderGroup, DefaultSettingText(Setting::BudgetFolder), QRect(112, 24, 113, 21));
    settlementFolderLabel = MakeLabel(folderGroup, QStringLiteral("決算書フォルダ名"), 16, 60);
    settlementFolderEdit
        = MakeEdit(folderGroup, DefaultSettingText(Setting::SettlementFolder), QRect(112, 57, 113, 21));

    backupWarning = MakeLabel(this, QStringLiteral("※注意：必ずバックアップを取ってから実行してください。"),
                              293, 374 + below);
    // The note ends inside the window at its designed size, whatever the width of the font: a
    // wider face moves it left (nothing stands to its left on that line).
    const int noteRoom = kDesignedWidth - 8;
    if (backupWarning->geometry().right() + 1 > noteRoom)
        backupWarning->move(std::max(8, noteRoom - backupWarning->width()), backupWarning->y());

    publisherLink = new QLabel(this);
    publisherLink->setTextFormat(Qt::RichText);
    publisherLink->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(kPublisherAddress, kPublisherNotice.toHtmlEscaped()));
    publisherLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    publisherLink->setOpenExternalLinks(false);
    publisherLink->setFocusPolicy(Qt::NoFocus); // not a tab stop
    publisherLink->move(457, 395 + below);
    publisherLink->adjustSize();

    PlaceStatusRow();

    // What each box accepts while the user types; values set from outside are kept as they are.
    for (const tarvelo::SettingDefinition& definition : tarvelo::SettingDefinitions())
        if (QValidator* validator = tarvelo::app::MakeSettingValidator(definition.setting, this))
            EditFor(definition.setting)->setValidator(validator);

    // Object names, for tests and for finding a control in a running window.
    const std::pair<QWidget*, const char*> names[] = {
        {ruleGroup, "ruleGroup"},
        {ruleWidthLabel, "ruleWidthLabel"},
        {ruleLengthLabel, "ruleLengthLabel"},
        {ruleThicknessLabel, "ruleThicknessLabel"},
        {ruleColorLabel, "ruleColorLabel"},
        {ruleWidthEdit, "ruleWidthEdit"},
        {ruleLengthEdit, "ruleLengthEdit"},
        {ruleThicknessEdit, "ruleThicknessEdit"},
        {ruleColorEdit, "ruleColorEdit"},
        {searchLabel, "searchLabel"},
        {searchEdit, "searchEdit"},
        {spacingGroup, "spacingGroup"},
        {cellSpacingLabel, "cellSpacingLabel"},
        {cellSpacingEdit, "cellSpacingEdit"},
        {logView, "logView"},
        {folderGroup, "folderGroup"},
        {budgetFolderLabel, "budgetFolderLabel"},
        {budgetFolderEdit, "budgetFolderEdit"},
        {settlementFolderLabel, "settlementFolderLabel"},
        {settlementFolderEdit, "settlementFolderEdit"},
        {backupWarning, "backupWarning"},
        {publisherLink, "publisherLink"},
        {statusLine, "statusLine"},
        {stopButton, "stopButton"},
    };
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    // Only the log pane grows with the window; everything below it keeps to the bottom edge.
    anchors_.Add(ruleGroup, Anchor::Left | Anchor::Bottom);
    anchors_.Add(spacingGroup, Anchor::Left | Anchor::Bottom);
    anchors_.Add(logView, Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom);
    anchors_.Add(folderGroup, Anchor::Left | Anchor::Bottom);
    anchors_.Add(backupWarning, Anchor::Left | Anchor::Bottom);
    anchors_.Add(publisherLink, Anchor::Left | Anchor::Bottom);
    anchors_.Add(statusLine, Anchor::Left | Anchor::Right | Anchor::Bottom);
    anchors_.Add(stopButton, Anchor::Right | Anchor::Bottom);

    // Smallest: the designed width, so that no box is cut off, and a log pane of three lines.
    const int paneFloor = logView->fontMetrics().lineSpacing() * 3 + 2 * logView->frameWidth()
        + logView->horizontalScrollBar()->sizeHint().height() + 4;
    setMinimumSize(kDesignedWidth, kDesignedHeight - logView->height() + paneFloor);

    // The tab stops: the eight boxes and the log pane, in this order and around again.
    const QList<QWidget*> tabStops{ruleWidthEdit, ruleLengthEdit,   ruleThicknessEdit,
                                   ruleColorEdit, searchEdit,       cellSpacingEdit,
                                   logView,       budgetFolderEdit, settlementFolderEdit};
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    ruleWidthEdit->setFocus(); // the first focus once the window is activated
}

// At the left of the publisher's link, where the designed controls leave room (the backup note
// above it may move left); it moves with the bottom edge as they do. Reached by the mouse only, so
// the tab stops stay the designed ones.
void MainWindow::CreateCheckOnlyBox()
{
    checkOnlyBox = new QCheckBox(QStringLiteral("チェックのみ（書き換えない）"), this);
    checkOnlyBox->setObjectName(QStringLiteral("checkOnlyBox"));
    checkOnlyBox->setFocusPolicy(Qt::NoFocus);
    checkOnlyBox->move(8, 394 + kStatusRowHeight);
    checkOnlyBox->adjustSize();
    anchors_.Add(checkOnlyBox, Anchor::Left | Anchor::Bottom);
}

// The status line under the log pane with the stop button at its right end.
void MainWindow::PlaceStatusRow()
{
    const int top = 8 + 185 + 4;
    stopButton = new QPushButton(QStringLiteral("中止"), this);
    stopButton->setGeometry(kDesignedWidth - 8 - 75, top, 75, 23);
    stopButton->setFocusPolicy(Qt::NoFocus); // the tab cycle stays the boxes and the pane
    stopButton->setToolTip(QStringLiteral("いまの議案を書き終えたところで止めます（Esc）"));
    statusLine = new QLabel(this);
    statusLine->setTextFormat(Qt::PlainText);
    statusLine->setGeometry(8, top, stopButton->x() - 6 - 8, 23);
}

void MainWindow::Start()
{
    setAcceptDrops(true);
    RunGuarded(this, [this] { LoadSettings(); });
}

void MainWindow::LoadSettings()
{
    const tarvelo::SettingsValues stored
        = tarvelo::SettingsValues::FromIni(tarvelo::IniFile(settingsReadFile_));
    for (const tarvelo::SettingDefinition& definition : tarvelo::SettingDefinitions())
        EditFor(definition.setting)->setText(stored.text(definition.setting));
    // Setting the boxes ran their change handlers; loaded values are not changes.
    settingsChanged = false;
}

bool MainWindow::SaveSettingsIfConfirmed()
{
    if (!settingsChanged)
        return true;
    using tarvelo::app::DialogResult;
    using tarvelo::app::MessageButton;
    const int answer = tarvelo::app::ShowMessageBox(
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
    QList<tarvelo::IniEntry> entries;
    for (const tarvelo::SettingDefinition& spec : tarvelo::SettingDefinitions())
        entries.append({QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                        EditFor(spec.setting)->text()});
    tarvelo::IniFile(settingsFile_).WriteStrings(entries);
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

void MainWindow::MarkSettingsChanged()
{
    settingsChanged = true;
}

void MainWindow::ReceiveDropFiles(const QStringList& paths)
{
    pendingDrops_.append(paths);
    if (JobRunning()) {
        UpdateStatus(); // it waits; the status line counts it
        return;
    }
    RunPendingDrops();
}

// One run: the waiting drops one after another, until none is left or the run is stopped.
void MainWindow::RunPendingDrops()
{
    if (JobRunning() || pendingDrops_.isEmpty())
        return;
    run_ = RunProgress();
    run_.firstLogLine = log_.lineCount();
    const tarvelo::ProbeCounts before = Probe().Counts();
    run_.probesAskedBefore = before.asked;
    run_.probesAnsweredBefore = before.answered;
    run_.clock.start();
    stopRequested_ = false;
    droppedByStop_ = 0;
    ++jobDepth_;
    logView->HoldUpdates(true);
    UpdateRunControls();
    statusTimer_->start();
    while (!pendingDrops_.isEmpty() && !stopRequested_)
        RunDrop(pendingDrops_.takeFirst());
    if (stopRequested_) {
        log_.Add(droppedByStop_ > 0 ? kStoppedLine
                         + QStringLiteral("待っていたドロップ %1 件は処理していません。").arg(droppedByStop_)
                                    : kStoppedLine);
        log_.Add(QStringLiteral(" "));
    }
    statusTimer_->stop();
    logView->HoldUpdates(false);
    --jobDepth_;
    UpdateRunControls();
    UpdateStatus();
    if (closeAfterJob_) {
        closeAfterJob_ = false;
        closeNow_ = true;
        close();
    }
}

void MainWindow::RunDrop(const QStringList& paths)
{
    counter_ = std::make_unique<DocumentCounter>(paths);
    run_.documentsInDrop = 0;
    run_.currentDocument.clear();
    run_.currentSheet.clear();
    UpdateStatus();
    RunGuarded(this, [&] { tarvelo::ReceiveDropFiles(*this, paths); });
    counter_.reset();
}

void MainWindow::RequestStop(bool closing)
{
    if (!JobRunning())
        return;
    if (closing)
        closeAfterJob_ = true;
    if (!stopRequested_) {
        stopRequested_ = true;
        droppedByStop_ = int(pendingDrops_.size());
        pendingDrops_.clear();
        if (counter_)
            counter_->cancel = true;
        Probe().CancelPending();
    }
    UpdateRunControls();
    UpdateStatus();
}

void MainWindow::SaveLogAs()
{
    if (JobRunning())
        return;
    QFileDialog dialog(this, QStringLiteral("ログを保存"),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QStringLiteral("テキスト (*.txt);;HTML (*.htm *.html);;すべてのファイル (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QStringLiteral("tarvelo-log.txt"));
    if (tarvelo::app::DialogRunner::Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    RunGuarded(this, [&] { tarvelo::app::SaveLogFile(file, log_.lines()); });
}

void MainWindow::ClearLog()
{
    if (JobRunning())
        return;
    log_.Clear();
    log_.Add(kLogPrompt);
    run_ = RunProgress();
    UpdateStatus();
}

// The box's text as it stands: each job holds the value to the setting's rule where it uses it.
QString MainWindow::SettingText(tarvelo::Setting setting) const
{
    return EditFor(setting)->text();
}

tarvelo::RunLog& MainWindow::Log()
{
    return log_;
}

void MainWindow::ProcessMessages()
{
    KeepAnswering(true);
}

// Lets the user's input and the repaints run. Between documents and sheet pages this happens at
// most every few milliseconds, so that a walk over thousands of them is not slowed down.
void MainWindow::KeepAnswering(bool always)
{
    if (!always && sinceAnswered_.isValid() && sinceAnswered_.elapsed() < 15)
        return;
    sinceAnswered_.start();
    QCoreApplication::processEvents();
}

void MainWindow::DocumentStarted(const QString& fileName)
{
    ++run_.documentsInDrop;
    run_.currentDocument = fileName;
    run_.currentSheet.clear();
    UpdateStatus();
    KeepAnswering(false);
}

void MainWindow::DocumentFinished(const QString&, bool rewritten)
{
    ++(rewritten ? run_.documentsRewritten : run_.documentsNotRewritten);
}

void MainWindow::SheetPageStarted(const QString& fileName)
{
    run_.currentSheet = fileName;
    KeepAnswering(false);
}

bool MainWindow::CheckOnly() const
{
    return checkOnlyBox->isChecked();
}

tarvelo::WebProbe& MainWindow::Probe()
{
    if (probe_)
        return *probe_;
    if (!ownProbe_) {
        ownProbe_ = std::make_unique<tarvelo::StandardProbe>();
        ownProbe_->SetWaitingHook([this] { KeepAnswering(true); });
    }
    return *ownProbe_;
}

void MainWindow::SetProbe(tarvelo::WebProbe* probe)
{
    if (probe_)
        probe_->SetWaitingHook({});
    probe_ = probe;
    if (probe_)
        probe_->SetWaitingHook([this] { KeepAnswering(true); });
}

void MainWindow::UpdateRunControls()
{
    const bool running = JobRunning();
    stopButton->setEnabled(running && !stopRequested_);
    stopShortcut_->setEnabled(running);
    logView->SetKeepingAllowed(!running);
}

void MainWindow::UpdateStatus()
{
    const QString text = JobRunning() ? RunningStatus() : Summary();
    if (statusLine->text() != text)
        statusLine->setText(text);
}

QString MainWindow::RunningStatus() const
{
    if (stopRequested_)
        return closeAfterJob_ ? QStringLiteral("閉じるために中止しています…（いまの議案を書き終えるまで）")
                              : QStringLiteral("中止しています…（いまの議案を書き終えるまで）");
    QString text;
    if (run_.currentDocument.isEmpty()) {
        text = QStringLiteral("議案を探しています…");
    } else {
        const int total = counter_ ? counter_->total.load() : -1;
        const QString which = total >= run_.documentsInDrop
            ? QStringLiteral("議案 %1 / %2").arg(run_.documentsInDrop).arg(total)
            : QStringLiteral("議案 %1 件目").arg(run_.documentsInDrop);
        const QFileInfo document(run_.currentDocument);
        const QString name = document.dir().dirName() + u'/' + document.fileName();
        text = run_.currentSheet.isEmpty()
            ? QStringLiteral("%1 を整形中（%2）").arg(which, name)
            : QStringLiteral("%1 のシートを確認中（%2）").arg(which, QFileInfo(run_.currentSheet).fileName());
    }
    const tarvelo::WebProbe* probe = probe_ ? probe_ : ownProbe_.get();
    const tarvelo::ProbeCounts probes = probe ? probe->Counts() : tarvelo::ProbeCounts{};
    const int asked = probes.asked - run_.probesAskedBefore;
    if (asked > 0)
        text += QStringLiteral("　外部リンク 応答 %1 / %2")
                    .arg(probes.answered - run_.probesAnsweredBefore)
                    .arg(asked);
    if (!pendingDrops_.isEmpty())
        text += QStringLiteral("　待機中のドロップ %1 件").arg(pendingDrops_.size());
    return text;
}

QString MainWindow::Summary() const
{
    if (!run_.clock.isValid())
        return QString();
    int problems = 0;
    for (qsizetype i = run_.firstLogLine; i < log_.lines().size(); ++i)
        problems += log_.lines()[i].error ? 1 : 0;
    const double seconds = double(run_.clock.elapsed()) / 1000.0;
    return QStringLiteral("%1：整形 %2 件・書き換えなし %3 件・リンク確認 %4 件・問題 %5 件（赤の行）・%6 秒")
        .arg(stopRequested_ ? QStringLiteral("中止") : QStringLiteral("完了"))
        .arg(run_.documentsRewritten)
        .arg(run_.documentsNotRewritten)
        .arg(run_.linksChecked)
        .arg(problems)
        .arg(seconds, 0, 'f', 1);
}

QLineEdit* MainWindow::EditFor(tarvelo::Setting setting) const
{
    switch (setting) {
    case tarvelo::Setting::RuleWidth:
        return ruleWidthEdit;
    case tarvelo::Setting::RuleLength:
        return ruleLengthEdit;
    case tarvelo::Setting::RuleThickness:
        return ruleThicknessEdit;
    case tarvelo::Setting::RuleColor:
        return ruleColorEdit;
    case tarvelo::Setting::RuleSearch:
        return searchEdit;
    case tarvelo::Setting::CellSpacing:
        return cellSpacingEdit;
    case tarvelo::Setting::BudgetFolder:
        return budgetFolderEdit;
    case tarvelo::Setting::SettlementFolder:
        break;
    }
    return settlementFolderEdit;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    anchors_.Apply(size());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closeNow_) {
        event->accept();
        return;
    }
    if (closeAfterJob_) { // answered already; the run is being stopped
        event->ignore();
        return;
    }
    bool goOn = false;
    // A failed save shows its error and keeps the window open; so does キャンセル.
    if (!RunGuarded(this, [&] { goOn = SaveSettingsIfConfirmed(); }) || !goOn) {
        event->ignore();
        return;
    }
    if (JobRunning()) {
        // The window must outlive the run that is writing to it: stop it, close when it ends.
        RequestStop(true);
        event->ignore();
        return;
    }
    event->accept();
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
    if (JobRunning()) {
        ReceiveDropFiles(paths); // waits its turn behind the run
        return;
    }
    // Handled once the drag has ended, so the program the items came from is not kept waiting
    // for the whole job.
    QMetaObject::invokeMethod(
        this, [this, paths] { ReceiveDropFiles(paths); }, Qt::QueuedConnection);
}
