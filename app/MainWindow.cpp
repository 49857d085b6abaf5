#include "MainWindow.h"

#include "ErrorBox.h"
#include "LogView.h"
#include "MessageBoxes.h"
#include "UiFont.h"

#include "files/IniFile.h"
#include "intake/DropIntake.h"
#include "job/Settings.h"
#include "web/StandardProbe.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

// The icon lives in a static library's resources, which must be registered by name.
static void RegisterWindowResources()
{
    Q_INIT_RESOURCE(tarvelo);
}

const QString MainWindow::kPublisherNotice = QStringLiteral("© Tarvelo project");
const QString MainWindow::kPublisherAddress = QStringLiteral("https://tarvelo.example.org/");
const QString MainWindow::kLogPrompt = QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。");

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

MainWindow::MainWindow(QString settingsFolder, QWidget* parent)
    : QWidget(parent)
    , settingsFolder_(settingsFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                               : std::move(settingsFolder))
    , log_(kLogPrompt)
{
    RegisterWindowResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tarvelo"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tarvelo.png")));
    setFont(tarvelo::app::UiFont());
    CreateControls();
    resize(kDesignedWidth, kDesignedHeight);

    // Any edit of a settings box is a change to ask about on close.
    for (QLineEdit* box : {ruleWidthEdit, ruleLengthEdit, ruleThicknessEdit, ruleColorEdit, searchEdit,
                           cellSpacingEdit, budgetFolderEdit, settlementFolderEdit})
        connect(box, &QLineEdit::textChanged, this, &MainWindow::MarkSettingsChanged);
    connect(publisherLink, &QLabel::linkActivated, this, &MainWindow::OpenPublisherAddress);

    urlOpener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    Start();
}

MainWindow::~MainWindow()
{
    // The pane goes with the window; the model must not call into it afterwards.
    log_.setListener({});
}

void MainWindow::CreateControls()
{
    ruleGroup = MakeGroupBox(this, QStringLiteral("線の設定"), QRect(8, 208, 265, 150));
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

    spacingGroup = MakeGroupBox(this, QStringLiteral("間隔の設定"), QRect(293, 209, 156, 56));
    cellSpacingLabel = MakeLabel(spacingGroup, QStringLiteral("セル幅"), 16, 28);
    cellSpacingEdit = MakeEdit(spacingGroup, DefaultSettingText(Setting::CellSpacing), QRect(56, 24, 57, 21));

    logView = new tarvelo::app::LogView(this);
    logView->setGeometry(8, 8, 534, 185);
    logView->setFont(tarvelo::app::UiFont()); // the pane's own font, of the same face and size
    logView->Follow(log_);

    folderGroup = MakeGroupBox(this, QStringLiteral("フォルダ設定"), QRect(293, 271, 249, 87));
    budgetFolderLabel = MakeLabel(folderGroup, QStringLiteral("予算書フォルダ名"), 16, 28);
    budgetFolderEdit
        = MakeEdit(folderGroup, DefaultSettingText(Setting::BudgetFolder), QRect(112, 24, 113, 21));
    settlementFolderLabel = MakeLabel(folderGroup, QStringLiteral("決算書フォルダ名"), 16, 60);
    settlementFolderEdit
        = MakeEdit(folderGroup, DefaultSettingText(Setting::SettlementFolder), QRect(112, 57, 113, 21));

    backupWarning
        = MakeLabel(this, QStringLiteral("※注意：必ずバックアップを取ってから実行してください。"), 293, 374);

    publisherLink = new QLabel(this);
    publisherLink->setTextFormat(Qt::RichText);
    publisherLink->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(kPublisherAddress, kPublisherNotice.toHtmlEscaped()));
    publisherLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    publisherLink->setOpenExternalLinks(false);
    publisherLink->setFocusPolicy(Qt::NoFocus); // not a tab stop
    publisherLink->move(457, 395);
    publisherLink->adjustSize();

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

    // The tab stops: the eight boxes and the log pane, in this order and around again.
    const QList<QWidget*> tabStops{ruleWidthEdit, ruleLengthEdit,   ruleThicknessEdit,
                                   ruleColorEdit, searchEdit,       cellSpacingEdit,
                                   logView,       budgetFolderEdit, settlementFolderEdit};
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    ruleWidthEdit->setFocus(); // the first focus once the window is activated
}

void MainWindow::Start()
{
    setAcceptDrops(true);
    RunGuarded(this, [this] { LoadSettings(); });
}

void MainWindow::LoadSettings()
{
    const tarvelo::SettingsValues stored
        = tarvelo::SettingsValues::FromIni(tarvelo::IniFile(SettingsFilePath()));
    for (const tarvelo::SettingDefinition& definition : tarvelo::SettingDefinitions())
        EditFor(definition.setting)->setText(stored.text(definition.setting));
    // Setting the boxes ran their change handlers; loaded values are not changes.
    settingsChanged = false;
}

void MainWindow::SaveSettingsIfConfirmed()
{
    if (!settingsChanged)
        return;
    if (!tarvelo::app::AskYesNo(this, QStringLiteral("設定を保存しますか？")))
        return;
    // All eight at once, changed or not, so a failure leaves the previous file whole.
    QList<tarvelo::IniEntry> entries;
    for (const tarvelo::SettingDefinition& spec : tarvelo::SettingDefinitions())
        entries.append({QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                        EditFor(spec.setting)->text()});
    tarvelo::IniFile(SettingsFilePath()).WriteStrings(entries);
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
    ++jobDepth_;
    RunGuarded(this, [&] { tarvelo::ReceiveDropFiles(*this, paths); });
    --jobDepth_;
    if (jobDepth_ == 0 && closeAfterJob_) {
        closeAfterJob_ = false;
        closeNow_ = true;
        close();
    }
}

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
    QCoreApplication::processEvents();
    // A drop that arrived during that pass is queued to this window: handle it now, nested in
    // the running job, as the drop message would be.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

tarvelo::WebProbe& MainWindow::Probe()
{
    if (probe_)
        return *probe_;
    if (!ownProbe_)
        ownProbe_ = std::make_unique<tarvelo::StandardProbe>();
    return *ownProbe_;
}

QString MainWindow::SettingsFilePath() const
{
    return QDir::toNativeSeparators(
        QFileInfo(QDir(settingsFolder_), QStringLiteral("set.ini")).absoluteFilePath());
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
    if (closeAfterJob_) { // answered already; the running job ends first
        event->ignore();
        return;
    }
    if (!RunGuarded(this, [this] { SaveSettingsIfConfirmed(); })) { // the settings could not be saved
        event->ignore();
        return;
    }
    if (JobRunning()) {
        // The window must outlive the job that is writing to it.
        closeAfterJob_ = true;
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
    // Handled once the drag has ended, so the program the items came from is not kept waiting
    // for the whole job.
    QMetaObject::invokeMethod(
        this, [this, paths] { ReceiveDropFiles(paths); }, Qt::QueuedConnection);
}
