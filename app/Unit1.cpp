#include "Unit1.h"

#include "ErrorBox.h"
#include "LogPane.h"
#include "MessageDlg.h"
#include "UiFont.h"

#include "common/IniFile.h"
#include "format/Settings.h"
#include "intake/DropIntake.h"
#include "links/StandardProbe.h"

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

TForm1* Form1 = nullptr;

const QString TForm1::kPublisherNotice = QStringLiteral("© Tarvelo project");
const QString TForm1::kPublisherAddress = QStringLiteral("https://tarvelo.example.org/");
const QString TForm1::kLogPrompt = QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。");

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

TForm1::TForm1(QString settingsFolder, QWidget* parent)
    : QWidget(parent)
    , settingsFolder_(settingsFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                               : std::move(settingsFolder))
    , log_(kLogPrompt)
{
    RegisterWindowResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvelo"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tarvelo.png")));
    setFont(tarvelo::app::UiFont());
    CreateControls();
    resize(kDesignedWidth, kDesignedHeight);

    connect(EditWidth, &QLineEdit::textChanged, this, &TForm1::EditWidthChange);
    connect(EditLength, &QLineEdit::textChanged, this, &TForm1::EditLengthChange);
    connect(EditSize, &QLineEdit::textChanged, this, &TForm1::EditSizeChange);
    connect(EditColor, &QLineEdit::textChanged, this, &TForm1::EditColorChange);
    connect(EditSearch, &QLineEdit::textChanged, this, &TForm1::EditSearchChange);
    connect(EditSpace, &QLineEdit::textChanged, this, &TForm1::EditSpaceChange);
    connect(EditYosan, &QLineEdit::textChanged, this, &TForm1::EditSpaceChange);
    connect(EditKessan, &QLineEdit::textChanged, this, &TForm1::EditSpaceChange);
    connect(LinkLabel1, &QLabel::linkActivated, this, &TForm1::LinkLabel1LinkClick);

    urlOpener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    FormCreate();
}

TForm1::~TForm1()
{
    // The pane goes with the window; the model must not call into it afterwards.
    log_.setListener({});
}

void TForm1::CreateControls()
{
    GroupBox1 = MakeGroupBox(this, QStringLiteral("線の設定"), QRect(8, 208, 265, 150));
    Label1 = MakeLabel(GroupBox1, QStringLiteral("幅"), 16, 28);
    Label2 = MakeLabel(GroupBox1, QStringLiteral("長さ"), 16, 70);
    Label3 = MakeLabel(GroupBox1, QStringLiteral("太さ"), 144, 28);
    Label4 = MakeLabel(GroupBox1, QStringLiteral("色"), 144, 70);
    EditWidth = MakeEdit(GroupBox1, QStringLiteral("1748"), QRect(56, 24, 57, 21));
    EditLength = MakeEdit(GroupBox1, QStringLiteral("525"), QRect(56, 67, 57, 21));
    EditSize = MakeEdit(GroupBox1, QStringLiteral("1"), QRect(170, 24, 63, 21));
    EditColor = MakeEdit(GroupBox1, QStringLiteral("#A0A0A0"), QRect(170, 67, 63, 21));
    Label5 = MakeLabel(GroupBox1, QStringLiteral("検索文字列"), 16, 112);
    EditSearch = MakeEdit(GroupBox1, QStringLiteral("<hr "), QRect(82, 108, 151, 21));

    GroupBox2 = MakeGroupBox(this, QStringLiteral("間隔の設定"), QRect(293, 209, 156, 56));
    Label6 = MakeLabel(GroupBox2, QStringLiteral("セル幅"), 16, 28);
    EditSpace = MakeEdit(GroupBox2, QStringLiteral("5"), QRect(56, 24, 57, 21));

    RichEdit1 = new tarvelo::app::LogView(this);
    RichEdit1->setGeometry(8, 8, 534, 185);
    RichEdit1->setFont(tarvelo::app::UiFont()); // the pane's own font, of the same face and size
    RichEdit1->Follow(log_);

    GroupBox3 = MakeGroupBox(this, QStringLiteral("フォルダ設定"), QRect(293, 271, 249, 87));
    Label8 = MakeLabel(GroupBox3, QStringLiteral("予算書フォルダ名"), 16, 28);
    EditYosan = MakeEdit(GroupBox3, QString(), QRect(112, 24, 113, 21));
    Label9 = MakeLabel(GroupBox3, QStringLiteral("決算書フォルダ名"), 16, 60);
    EditKessan = MakeEdit(GroupBox3, QString(), QRect(112, 57, 113, 21));

    Label7
        = MakeLabel(this, QStringLiteral("※注意：必ずバックアップを取ってから実行してください。"), 293, 374);

    LinkLabel1 = new QLabel(this);
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(kPublisherAddress, kPublisherNotice.toHtmlEscaped()));
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    LinkLabel1->setOpenExternalLinks(false);
    LinkLabel1->setFocusPolicy(Qt::NoFocus); // not a tab stop
    LinkLabel1->move(457, 395);
    LinkLabel1->adjustSize();

    const std::pair<QWidget*, const char*> names[] = {
        {GroupBox1, "GroupBox1"},   {Label1, "Label1"},         {Label2, "Label2"},
        {Label3, "Label3"},         {Label4, "Label4"},         {EditWidth, "EditWidth"},
        {EditLength, "EditLength"}, {EditSize, "EditSize"},     {EditColor, "EditColor"},
        {Label5, "Label5"},         {EditSearch, "EditSearch"}, {GroupBox2, "GroupBox2"},
        {Label6, "Label6"},         {EditSpace, "EditSpace"},   {RichEdit1, "RichEdit1"},
        {GroupBox3, "GroupBox3"},   {Label8, "Label8"},         {EditYosan, "EditYosan"},
        {Label9, "Label9"},         {EditKessan, "EditKessan"}, {Label7, "Label7"},
        {LinkLabel1, "LinkLabel1"},
    };
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    // Only the log pane grows with the window; everything below it keeps to the bottom edge.
    anchors_.Add(GroupBox1, Anchor::Left | Anchor::Bottom);
    anchors_.Add(GroupBox2, Anchor::Left | Anchor::Bottom);
    anchors_.Add(RichEdit1, Anchor::Left | Anchor::Top | Anchor::Right | Anchor::Bottom);
    anchors_.Add(GroupBox3, Anchor::Left | Anchor::Bottom);
    anchors_.Add(Label7, Anchor::Left | Anchor::Bottom);
    anchors_.Add(LinkLabel1, Anchor::Left | Anchor::Bottom);

    // The tab stops: the eight boxes and the log pane, in this order and around again.
    const QList<QWidget*> tabStops{EditWidth, EditLength, EditSize,  EditColor, EditSearch,
                                   EditSpace, RichEdit1,  EditYosan, EditKessan};
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    EditWidth->setFocus(); // the first focus once the window is activated
}

void TForm1::FormCreate()
{
    setAcceptDrops(true);
    RunGuarded(this, [this] { LoadSettings(); });
}

void TForm1::LoadSettings()
{
    const tarvelo::IniFile ini(SettingsFilePath());
    for (const tarvelo::SettingSpec& spec : tarvelo::SettingTable())
        EditFor(spec.setting)
            ->setText(ini.ReadString(QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                                     QString::fromUtf16(spec.defaultValue)));
    // Setting the boxes ran their change handlers; loaded values are not changes.
    ChangedFlg = false;
}

void TForm1::FormClose()
{
    if (!ChangedFlg)
        return;
    if (MessageDlg(this, QStringLiteral("設定を保存しますか？"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // All eight at once, changed or not, so a failure leaves the previous file whole.
    QList<tarvelo::IniEntry> entries;
    for (const tarvelo::SettingSpec& spec : tarvelo::SettingTable())
        entries.append({QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                        EditFor(spec.setting)->text()});
    tarvelo::IniFile(SettingsFilePath()).WriteStrings(entries);
}

void TForm1::LinkLabel1LinkClick()
{
    // A failure to open the address is not reported.
    if (urlOpener_)
        urlOpener_(QUrl(kPublisherAddress));
}

void TForm1::EditWidthChange()
{
    ChangedFlg = true;
}
void TForm1::EditSizeChange()
{
    ChangedFlg = true;
}
void TForm1::EditLengthChange()
{
    ChangedFlg = true;
}
void TForm1::EditColorChange()
{
    ChangedFlg = true;
}
void TForm1::EditSearchChange()
{
    ChangedFlg = true;
}
void TForm1::EditSpaceChange()
{
    ChangedFlg = true;
}

void TForm1::ReceiveDropFiles(const QStringList& paths)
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

QString TForm1::SettingText(tarvelo::Setting setting) const
{
    return EditFor(setting)->text();
}

tarvelo::RunLog& TForm1::Log()
{
    return log_;
}

void TForm1::ProcessMessages()
{
    QCoreApplication::processEvents();
    // A drop that arrived during that pass is queued to this window: handle it now, nested in
    // the running job, as the drop message would be.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

tarvelo::WebProbe& TForm1::Probe()
{
    if (probe_)
        return *probe_;
    if (!ownProbe_)
        ownProbe_ = std::make_unique<tarvelo::StandardProbe>();
    return *ownProbe_;
}

QString TForm1::SettingsFilePath() const
{
    return QDir::toNativeSeparators(
        QFileInfo(QDir(settingsFolder_), QStringLiteral("set.ini")).absoluteFilePath());
}

QLineEdit* TForm1::EditFor(tarvelo::Setting setting) const
{
    switch (setting) {
    case tarvelo::Setting::Width:
        return EditWidth;
    case tarvelo::Setting::Length:
        return EditLength;
    case tarvelo::Setting::Size:
        return EditSize;
    case tarvelo::Setting::Color:
        return EditColor;
    case tarvelo::Setting::Search:
        return EditSearch;
    case tarvelo::Setting::Space:
        return EditSpace;
    case tarvelo::Setting::Yosan:
        return EditYosan;
    case tarvelo::Setting::Kessan:
        break;
    }
    return EditKessan;
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    anchors_.Apply(size());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (closeNow_) {
        event->accept();
        return;
    }
    if (closeAfterJob_) { // answered already; the running job ends first
        event->ignore();
        return;
    }
    if (!RunGuarded(this, [this] { FormClose(); })) { // the settings could not be saved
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

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction); // the dropped items stay where they are
    event->accept();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (DroppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TForm1::dropEvent(QDropEvent* event)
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
