/*
 * Builds a fixed-size modal dialog from top to bottom in its constructor: name and version, a
 * publisher link, a note on the licence texts and a row of buttons. Whether the licence folder
 * exists is checked once, while building, and that one answer picks the note's wording and whether
 * the folder button can be seen and used. Opening the link or the folder goes through the function
 * handed in, so the dialog starts no browser or file manager itself.
 */
#include "AboutBox.h"

#include "MainWindow.h"

#include "TarveloVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvelo::app {

namespace {

QString LicensesNote(const QString& folder, bool present)
{
    if (present)
        return QStringLiteral(
                   "このプログラムに組み込まれているライブラリ（Qt、libcurl ほか）のライセンス文は、"
                   "プログラムと同じ場所の licenses フォルダーにあります（一覧は README.txt）：\n%1")
            .arg(folder);
#ifdef _WIN32
    return QStringLiteral(
               "ライセンス文の licenses フォルダーが見つかりません：\n%1\n"
               "配布された zip または インストーラーから入れ直すと、プログラムと同じ場所に置かれます。")
        .arg(folder);
#else
    return QStringLiteral("この版はシステムのライブラリ（Qt、libcurl ほか）を使っています。"
                          "それぞれのライセンスは /usr/share/doc/<パッケージ名>/copyright にあります。");
#endif
}

} // namespace

AboutBox::AboutBox(QWidget* owner, const QString& licensesFolder, std::function<void(const QUrl&)> openUrl)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setModal(true);

    auto* name = new QLabel(NameAndVersion(), this);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    auto* publisher = new QLabel(this);
    publisher->setObjectName(QStringLiteral("aboutPublisher"));
    publisher->setTextFormat(Qt::RichText);
    // The notice is escaped because the label reads rich text: an "&" or "<" in it would otherwise
    // be taken as markup.
    publisher->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(MainWindow::kPublisherAddress, MainWindow::kPublisherNotice.toHtmlEscaped()));
    publisher->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // If Qt opened the address itself, linkActivated would not be emitted and openUrl would not be
    // called.
    publisher->setOpenExternalLinks(false);
    connect(publisher, &QLabel::linkActivated, this,
            [openUrl](const QString& address) { openUrl(QUrl(address)); });

    // An empty path counts as absent, and so does a plain file that bears the folder's name.
    const bool present = !licensesFolder.isEmpty() && QFileInfo(licensesFolder).isDir();
    licenses_ = new QLabel(LicensesNote(licensesFolder, present), this);
    licenses_->setObjectName(QStringLiteral("aboutLicenses"));
    licenses_->setTextFormat(Qt::PlainText); // a path is never markup
    licenses_->setWordWrap(true);
    licenses_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    licenses_->setMinimumWidth(360);

    openLicenses_ = new QPushButton(QStringLiteral("ライセンスのフォルダーを開く(&L)"), this);
    openLicenses_->setObjectName(QStringLiteral("openLicensesButton"));
    // Push buttons in a dialog are auto-default, so this one would take over Return while it has
    // the focus; switched off, Return stays with OK.
    openLicenses_->setAutoDefault(false);
    openLicenses_->setEnabled(present);
    openLicenses_->setVisible(present);
    // Both captures are copies, because the click comes long after the constructor's arguments are
    // gone.
    connect(openLicenses_, &QPushButton::clicked, this,
            [openUrl, licensesFolder] { openUrl(QUrl::fromLocalFile(licensesFolder)); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("aboutOkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openLicenses_);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* outer = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user cannot resize it and it still fits a
    // long folder path.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(10);
    outer->addWidget(name);
    outer->addWidget(publisher);
    outer->addWidget(licenses_);
    outer->addSpacing(6);
    outer->addLayout(buttons);
    ok->setFocus();
    adjustSize();
}

QString AboutBox::LicensesFolder()
{
    // Call this only once the QCoreApplication exists, since the executable's folder is read from
    // it.
    return QDir::toNativeSeparators(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("licenses")));
}

QString AboutBox::NameAndVersion()
{
    return QStringLiteral("Tarvelo %1").arg(QLatin1String(TARVELO_VERSION));
}

QString AboutBox::LicensesText() const
{
    return licenses_->text();
}

} // namespace tarvelo::app
