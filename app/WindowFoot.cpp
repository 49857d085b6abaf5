#include "WindowFoot.h"

#include "Anchors.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace tarvelo::app {

namespace {

// The backup warning ends inside the window at its designed size, whatever the width of the
// font: a wider face moves it left (nothing stands to its left on that line).
void AddBackupWarning(QWidget& window, int designedWidth, int below, AnchorLayout& anchors)
{
    auto* backupWarning
        = new QLabel(QStringLiteral("※注意：必ずバックアップを取ってから実行してください。"), &window);
    backupWarning->setObjectName(QStringLiteral("backupWarning"));
    backupWarning->setTextFormat(Qt::PlainText);
    backupWarning->move(293, 374 + below);
    backupWarning->adjustSize();
    const int noteRoom = designedWidth - 8;
    if (backupWarning->geometry().right() + 1 > noteRoom)
        backupWarning->move(std::max(8, noteRoom - backupWarning->width()), backupWarning->y());
    anchors.Add(backupWarning, Anchor::Left | Anchor::Bottom);
}

QLabel* AddPublisherLink(QWidget& window, int below, AnchorLayout& anchors, const QString& publisherHtml)
{
    auto* publisherLink = new QLabel(&window);
    publisherLink->setObjectName(QStringLiteral("publisherLink"));
    publisherLink->setTextFormat(Qt::RichText);
    publisherLink->setText(publisherHtml);
    publisherLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    publisherLink->setOpenExternalLinks(false);
    publisherLink->setFocusPolicy(Qt::NoFocus); // not a tab stop
    publisherLink->move(457, 395 + below);
    publisherLink->adjustSize();
    anchors.Add(publisherLink, Anchor::Left | Anchor::Bottom);
    return publisherLink;
}

QCheckBox* AddSwitch(QWidget& window, const QString& text, const char* name, QPoint place,
                     AnchorLayout& anchors)
{
    auto* box = new QCheckBox(text, &window);
    box->setObjectName(QLatin1String(name));
    box->setFocusPolicy(Qt::StrongFocus);
    box->move(place);
    box->adjustSize();
    anchors.Add(box, Anchor::Left | Anchor::Bottom);
    return box;
}

} // namespace

WindowFoot CreateWindowFoot(QWidget& window, int designedWidth, int below, AnchorLayout& anchors,
                            const QString& publisherHtml)
{
    WindowFoot foot;
    AddBackupWarning(window, designedWidth, below, anchors);
    foot.publisherLink = AddPublisherLink(window, below, anchors, publisherHtml);
    // At the left of the publisher's link, where the designed controls leave room (the backup
    // note above it may move left).
    foot.checkOnlyBox = AddSwitch(window, QStringLiteral("チェックのみ（書き換えない）"), "checkOnlyBox",
                                  QPoint(8, 394 + below), anchors);
    const QPoint rightOfIt(foot.checkOnlyBox->geometry().right() + 1 + 16, foot.checkOnlyBox->y());
    foot.fixLinksBox
        = AddSwitch(window, QStringLiteral("リンクを修正する"), "fixLinksBox", rightOfIt, anchors);
    foot.fixLinksBox->setToolTip(QStringLiteral("大文字・小文字の違い、フォルダの区切りの「\\」、自分のパソコ"
                                                "ンを指すリンクを、確実に直せるときだけ直します"));
    return foot;
}

} // namespace tarvelo::app
