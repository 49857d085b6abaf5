// The main window as designed: controls, places, anchors, tab order, font and link label.

#include "ElidedLabel.h"
#include "LogView.h"
#include "MainWindow.h"
#include "UiFont.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarvelo::test {
namespace {

class WindowTest : public ::testing::Test {
protected:
    TempDir settings; // no set.ini: the defaults
    MainWindow form{settings.path()};

    QWidget* Control(const char* name) const { return form.findChild<QWidget*>(QLatin1String(name)); }
};

struct Placement {
    const char* name;
    const char* parent;
    QRect designed; // labels size themselves to their text: only their place is checked
    bool sizeFixed;
};

const Placement kDesign[] = {
    {"ruleGroup", "MainWindow", {8, 236, 265, 150}, true},
    {"ruleWidthLabel", "ruleGroup", {16, 28, 12, 13}, false},
    {"ruleLengthLabel", "ruleGroup", {16, 70, 20, 13}, false},
    {"ruleThicknessLabel", "ruleGroup", {144, 28, 20, 13}, false},
    {"ruleColorLabel", "ruleGroup", {144, 70, 12, 13}, false},
    {"searchLabel", "ruleGroup", {16, 112, 60, 13}, false},
    {"ruleWidthEdit", "ruleGroup", {56, 24, 57, 21}, true},
    {"ruleLengthEdit", "ruleGroup", {56, 67, 57, 21}, true},
    {"ruleThicknessEdit", "ruleGroup", {170, 24, 63, 21}, true},
    {"ruleColorEdit", "ruleGroup", {170, 67, 63, 21}, true},
    {"searchEdit", "ruleGroup", {82, 108, 151, 21}, true},
    {"spacingGroup", "MainWindow", {293, 237, 156, 56}, true},
    {"cellSpacingLabel", "spacingGroup", {16, 28, 32, 13}, false},
    {"cellSpacingEdit", "spacingGroup", {56, 24, 57, 21}, true},
    {"logView", "MainWindow", {8, 8, 534, 185}, true},
    {"folderGroup", "MainWindow", {293, 299, 249, 87}, true},
    {"budgetFolderLabel", "folderGroup", {16, 28, 83, 13}, false},
    {"settlementFolderLabel", "folderGroup", {16, 60, 83, 13}, false},
    {"budgetFolderEdit", "folderGroup", {112, 24, 113, 21}, true},
    {"settlementFolderEdit", "folderGroup", {112, 57, 113, 21}, true},
    {"backupWarning", "MainWindow", {293, 402, 252, 13}, false},
    {"publisherLink", "MainWindow", {457, 423, 85, 17}, false},
    // The status row between the log pane and the boxes, 28 pixels that the window gained.
    {"statusLine", "MainWindow", {8, 197, 453, 23}, true},
    {"stopButton", "MainWindow", {467, 197, 75, 23}, true},
};

// The designed places are those of the client area below the menu bar: the window's own
// children stand the bar's height lower than designed, and the window is that much taller.
TEST_F(WindowTest, ControlsStandWhereDesigned)
{
    form.show();
    const int bar = form.MenuBarHeight();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tarvelo"));
    EXPECT_EQ(form.size(), QSize(550, 448 + bar));
    EXPECT_EQ(Control("menuBar")->geometry(), QRect(0, 0, 550, bar));
    for (const Placement& p : kDesign) {
        SCOPED_TRACE(p.name);
        QWidget* control = Control(p.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QLatin1String(p.parent));
        const QRect designed = p.designed.translated(0, control->parentWidget() == &form ? bar : 0);
        if (p.sizeFixed)
            EXPECT_EQ(control->geometry(), designed);
        else if (control == Control("backupWarning") && control->width() > 550 - 8 - 293)
            // A face wider than the designed one: the note is moved left to end inside.
            EXPECT_EQ(control->geometry().topRight(), QPoint(550 - 8 - 1, designed.top()));
        else
            EXPECT_EQ(control->pos(), designed.topLeft());
    }
}

// The icon drawing is rendered by the build at every size the title bar, the task bar and a
// high-DPI screen ask for; each size is its own picture, not a scaled one.
TEST_F(WindowTest, IconComesInEveryRenderedSize)
{
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // At one device pixel per pixel: at 150% or 200% the plain call gives the scaled picture.
        const QImage picture = form.windowIcon().pixmap(QSize(size, size), 1.0).toImage();
        EXPECT_EQ(picture.size(), QSize(size, size)) << size;
        EXPECT_TRUE(picture.hasAlphaChannel()) << size;
    }
}

// What the offices' screens need (the Windows run repeats this at 150% and 200%): every control of
// ours lies inside its parent, and every caption fits the control that shows it.
TEST_F(WindowTest, EveryControlLiesInsideItsParentAndShowsItsWholeCaption)
{
    form.show();
    int checked = 0;
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_") || control->isWindow() || !control->isVisibleTo(&form))
            continue;
        SCOPED_TRACE(name.toStdString());
        ++checked;
        const QRect place = control->geometry();
        const QRect room = control->parentWidget()->rect();
        EXPECT_TRUE(room.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                          << place.height() << " in " << room.width() << "x" << room.height();
        int needed = 0;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            needed = label->wordWrap() ? 0 : label->sizeHint().width();
        } else if (qobject_cast<QCheckBox*>(control)) {
            needed = control->sizeHint().width();
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            // A button's own size hint asks for a minimum width; its caption is what must fit.
            needed = button->fontMetrics().horizontalAdvance(button->text()) + 6;
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            needed = group->fontMetrics().horizontalAdvance(group->title()) + 16;
        }
        EXPECT_GE(control->width(), needed);
    }
    EXPECT_GE(checked, int(std::size(kDesign)));
}

// A run's summary may be longer than the status line (fixes, unchecked workbooks): it ends in "…"
// instead of being cut off mid-character, and the label keeps the whole text for its tool tip.
TEST_F(WindowTest, ALongStatusLineEndsInAnEllipsisAndKeepsItsWholeText)
{
    form.show();
    auto* status = Find<app::ElidedLabel>(form, "statusLine");
    ASSERT_NE(status, nullptr);
    const QString shortText = QStringLiteral("完了：整形 1 件");
    status->setText(shortText);
    EXPECT_EQ(status->ShownText(), shortText);

    const QString longText = QStringLiteral("完了：整形 1 件・書き換えなし 0 件・リンク確認 16 件・問題 4 件（赤の行）"
                                            "・0.1 秒・リンク修正 3 件・ワークブック未確認 2 件");
    status->setText(longText);
    EXPECT_EQ(status->text(), longText);
    EXPECT_TRUE(status->ShownText().endsWith(u'…')) << status->ShownText().toStdString();
    EXPECT_TRUE(longText.startsWith(status->ShownText().chopped(1)));
}

TEST_F(WindowTest, DesignedTexts)
{
    const std::pair<const char*, QString> captions[] = {
        {"ruleGroup", QStringLiteral("線の設定")},
        {"spacingGroup", QStringLiteral("間隔の設定")},
        {"folderGroup", QStringLiteral("フォルダ設定")},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(static_cast<QGroupBox*>(Control(name))->title(), caption) << name;

    const std::pair<const char*, QString> labels[] = {
        {"ruleWidthLabel", QStringLiteral("幅")},
        {"ruleLengthLabel", QStringLiteral("長さ")},
        {"ruleThicknessLabel", QStringLiteral("太さ")},
        {"ruleColorLabel", QStringLiteral("色")},
        {"searchLabel", QStringLiteral("検索文字列")},
        {"cellSpacingLabel", QStringLiteral("セル幅")},
        {"budgetFolderLabel", QStringLiteral("予算書フォルダ名")},
        {"settlementFolderLabel", QStringLiteral("決算書フォルダ名")},
        {"backupWarning", QStringLiteral("※注意：必ずバックアップを取ってから実行してください。")},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(static_cast<QLabel*>(Control(name))->text(), text) << name;

    // One anchor: the whole visible text is the link, to the address a click opens.
    EXPECT_EQ(Find<QLabel>(form, "publisherLink")->text(),
              QStringLiteral("<a href=\"https://tarvelo.example.org/\">© Tarvelo project</a>"));
    EXPECT_EQ(Find<QPlainTextEdit>(form, "logView")->toPlainText(),
              QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。\n"));
}

TEST_F(WindowTest, OnlyTheLogPaneGrowsWithTheWindow)
{
    form.show();
    const int bar = form.MenuBarHeight();
    const QRect paneDesigned(8, 8 + bar, 534, 185);
    const char* const bottomAnchored[]
        = {"ruleGroup", "spacingGroup", "folderGroup", "backupWarning", "publisherLink"};
    QHash<QString, QRect> designed;
    for (const char* name : bottomAnchored)
        designed.insert(QLatin1String(name), Control(name)->geometry());
    const QRect editDesigned = Control("ruleWidthEdit")->geometry();

    struct Size {
        const char* name;
        QSize client;
    };
    const Size sizes[] = {
        {"wider", {750, 448}},
        {"taller", {550, 600}},
        {"maximized-like", {1280, 960}},
        {"smaller than designed: the smallest size", {300, 150}},
        {"back to designed", {550, 448}},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        form.resize(s.client + QSize(0, bar));
        const QSize window = (s.client + QSize(0, bar)).expandedTo(form.minimumSize());
        ASSERT_EQ(form.size(), window);
        const int dw = window.width() - 550;
        const int dh = window.height() - bar - 448;
        // The bar spans the width; the pane keeps its margins to all four edges of the client
        // area, never below zero size.
        EXPECT_EQ(Control("menuBar")->geometry(), QRect(0, 0, window.width(), bar));
        EXPECT_EQ(Control("logView")->geometry(),
                  QRect(8, 8 + bar, std::max(0, paneDesigned.width() + dw),
                        std::max(0, paneDesigned.height() + dh)));
        // The status row stretches with the width and keeps to the bottom edge.
        EXPECT_EQ(Control("statusLine")->geometry(), QRect(8, 197 + bar + dh, 453 + dw, 23));
        EXPECT_EQ(Control("stopButton")->geometry(), QRect(467 + dw, 197 + bar + dh, 75, 23));
        // Everything else keeps its distance to the left and the bottom edge.
        for (const char* name : bottomAnchored)
            EXPECT_EQ(Control(name)->geometry(), designed.value(QLatin1String(name)).translated(0, dh))
                << name;
        // Contents of a group box keep their place inside it.
        EXPECT_EQ(Control("ruleWidthEdit")->geometry(), editDesigned);
    }
}

// The eight boxes in their designed order, then the check box, then the log, and around; the
// menu bar is reached with Alt or F10, never with Tab.
TEST_F(WindowTest, TabCyclesThroughTheBoxesTheCheckBoxesAndThePaneFromTheRuleWidth)
{
    ASSERT_TRUE(ShowActive(form));
    ASSERT_EQ(QApplication::focusWidget(), Control("ruleWidthEdit"));

    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    QStringList forward;
    for (int i = 0; i < 11; ++i)
        forward.append(press(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(forward,
              (QStringList{"ruleLengthEdit", "ruleThicknessEdit", "ruleColorEdit", "searchEdit",
                           "cellSpacingEdit", "budgetFolderEdit", "settlementFolderEdit", "checkOnlyBox",
                           "fixLinksBox", "logView", "ruleWidthEdit"}));
    QStringList backward;
    for (int i = 0; i < 4; ++i)
        backward.append(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(backward, (QStringList{"logView", "fixLinksBox", "checkOnlyBox", "settlementFolderEdit"}));
    EXPECT_FALSE(Control("menuBar")->focusPolicy() & Qt::TabFocus);

    // Group boxes, labels and the link label never take the focus from the keyboard.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (qobject_cast<QGroupBox*>(w) || qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
        }
    }
}

TEST_F(WindowTest, ClickOnTheLinkOpensThePublishersAddress)
{
    QList<QUrl> opened;
    form.SetUrlOpener([&](const QUrl& url) { opened.append(url); });
    ASSERT_TRUE(ShowActive(form));

    const QPointF inside(Control("publisherLink")->width() / 2.0, Control("publisherLink")->height() / 2.0);
    const QPointF global = Control("publisherLink")->mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(Control("publisherLink"), &press);
    QCoreApplication::sendEvent(Control("publisherLink"), &release);

    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://tarvelo.example.org/"))});
}

TEST_F(WindowTest, DropsAnywhereGoToTheWindowAndOnlyLocalItemsAreTaken)
{
    // A drop on a box or on the pane must reach the window's handler, not insert text.
    EXPECT_TRUE(form.acceptDrops());
    for (QWidget* w : form.findChildren<QWidget*>())
        EXPECT_FALSE(w->acceptDrops()) << w->objectName().toStdString();

    const auto enter = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&form, &event);
        return std::pair(event.isAccepted(), event.dropAction());
    };
    const auto local = enter({QUrl::fromLocalFile(settings.path())});
    EXPECT_TRUE(local.first);
    EXPECT_EQ(local.second, Qt::CopyAction); // the items stay where they are
    EXPECT_FALSE(enter({QUrl(QStringLiteral("https://tarvelo.example.org/gian.htm"))}).first);
}

TEST_F(WindowTest, FontIsTahomaOrAJapaneseSansFaceAtElevenPixels)
{
    const QList<QWidget*> controls{&form, Control("backupWarning"), Control("logView")};
    for (QWidget* w : controls) {
        const QFont font = w->font();
        EXPECT_EQ(font.pixelSize(), 11);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(family == QLatin1String("Tahoma")
                    || QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
            << family.toStdString();
    }
}

TEST(UiFontChoice, PrefersTahomaThenAJapaneseGothicFace)
{
    struct Row {
        const char* name;
        QStringList installed;
        QStringList japanese;
        QString expected;
    };
    const Row rows[] = {
        {"designed face present", {"DejaVu Sans", "Tahoma", "IPAGothic"}, {"IPAGothic"}, "Tahoma"},
        {"proportional gothic before fixed",
         {"IPAGothic", "IPAPGothic"},
         {"IPAGothic", "IPAPGothic"},
         "IPAPGothic"},
        {"unknown gothic before Mincho",
         {"IPAMincho", "Foo Gothic"},
         {"IPAMincho", "Foo Gothic"},
         "Foo Gothic"},
        {"only Mincho", {"IPAMincho"}, {"IPAMincho"}, "IPAMincho"},
        {"nothing Japanese", {"DejaVu Sans"}, {}, "Tahoma"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(app::PickUiFontFamily(row.installed, row.japanese), row.expected) << row.name;
}

} // namespace
} // namespace tarvelo::test
