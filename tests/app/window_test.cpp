// The main window as designed: controls, places, anchors, tab order, font and link label.

#include "LogPane.h"
#include "UiFont.h"
#include "Unit1.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace tarvelo::test {
namespace {

class WindowTest : public ::testing::Test {
protected:
    TempDir settings; // no set.ini: the defaults
    TForm1 form{settings.path()};

    QWidget* Control(const char* name) const { return form.findChild<QWidget*>(QLatin1String(name)); }
};

struct Placement {
    const char* name;
    const char* parent;
    QRect designed; // labels size themselves to their text: only their place is checked
    bool sizeFixed;
};

const Placement kDesign[] = {
    {"GroupBox1", "Form1", {8, 208, 265, 150}, true},
    {"Label1", "GroupBox1", {16, 28, 12, 13}, false},
    {"Label2", "GroupBox1", {16, 70, 20, 13}, false},
    {"Label3", "GroupBox1", {144, 28, 20, 13}, false},
    {"Label4", "GroupBox1", {144, 70, 12, 13}, false},
    {"Label5", "GroupBox1", {16, 112, 60, 13}, false},
    {"EditWidth", "GroupBox1", {56, 24, 57, 21}, true},
    {"EditLength", "GroupBox1", {56, 67, 57, 21}, true},
    {"EditSize", "GroupBox1", {170, 24, 63, 21}, true},
    {"EditColor", "GroupBox1", {170, 67, 63, 21}, true},
    {"EditSearch", "GroupBox1", {82, 108, 151, 21}, true},
    {"GroupBox2", "Form1", {293, 209, 156, 56}, true},
    {"Label6", "GroupBox2", {16, 28, 32, 13}, false},
    {"EditSpace", "GroupBox2", {56, 24, 57, 21}, true},
    {"RichEdit1", "Form1", {8, 8, 534, 185}, true},
    {"GroupBox3", "Form1", {293, 271, 249, 87}, true},
    {"Label8", "GroupBox3", {16, 28, 83, 13}, false},
    {"Label9", "GroupBox3", {16, 60, 83, 13}, false},
    {"EditYosan", "GroupBox3", {112, 24, 113, 21}, true},
    {"EditKessan", "GroupBox3", {112, 57, 113, 21}, true},
    {"Label7", "Form1", {293, 374, 252, 13}, false},
    {"LinkLabel1", "Form1", {457, 395, 85, 17}, false},
};

TEST_F(WindowTest, ControlsStandWhereDesigned)
{
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tarvelo"));
    EXPECT_EQ(form.size(), QSize(550, 420));
    for (const Placement& p : kDesign) {
        SCOPED_TRACE(p.name);
        QWidget* control = Control(p.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QLatin1String(p.parent));
        if (p.sizeFixed)
            EXPECT_EQ(control->geometry(), p.designed);
        else
            EXPECT_EQ(control->pos(), p.designed.topLeft());
    }
}

TEST_F(WindowTest, DesignedTexts)
{
    const std::pair<const char*, QString> captions[] = {
        {"GroupBox1", QStringLiteral("線の設定")},
        {"GroupBox2", QStringLiteral("間隔の設定")},
        {"GroupBox3", QStringLiteral("フォルダ設定")},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(static_cast<QGroupBox*>(Control(name))->title(), caption) << name;

    const std::pair<const char*, QString> labels[] = {
        {"Label1", QStringLiteral("幅")},
        {"Label2", QStringLiteral("長さ")},
        {"Label3", QStringLiteral("太さ")},
        {"Label4", QStringLiteral("色")},
        {"Label5", QStringLiteral("検索文字列")},
        {"Label6", QStringLiteral("セル幅")},
        {"Label8", QStringLiteral("予算書フォルダ名")},
        {"Label9", QStringLiteral("決算書フォルダ名")},
        {"Label7", QStringLiteral("※注意：必ずバックアップを取ってから実行してください。")},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(static_cast<QLabel*>(Control(name))->text(), text) << name;

    // One anchor: the whole visible text is the link, to the address a click opens.
    EXPECT_EQ(form.LinkLabel1->text(),
              QStringLiteral("<a href=\"https://tarvelo.example.org/\">© Tarvelo project</a>"));
    EXPECT_EQ(form.RichEdit1->toPlainText(),
              QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。\n"));
}

TEST_F(WindowTest, OnlyTheLogPaneGrowsWithTheWindow)
{
    form.show();
    const QRect paneDesigned(8, 8, 534, 185);
    const char* const bottomAnchored[] = {"GroupBox1", "GroupBox2", "GroupBox3", "Label7", "LinkLabel1"};
    QHash<QString, QRect> designed;
    for (const char* name : bottomAnchored)
        designed.insert(QLatin1String(name), Control(name)->geometry());
    const QRect editDesigned = form.EditWidth->geometry();

    struct Size {
        const char* name;
        QSize client;
    };
    const Size sizes[] = {
        {"wider", {750, 420}},           {"taller", {550, 600}},
        {"maximized-like", {1280, 960}}, {"smaller than designed", {300, 150}},
        {"no room at all", {0, 0}},      {"back to designed", {550, 420}},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        form.resize(s.client);
        ASSERT_EQ(form.size(), s.client);
        const int dw = s.client.width() - 550;
        const int dh = s.client.height() - 420;
        // The pane keeps its margins to all four edges, never below zero size.
        EXPECT_EQ(
            form.RichEdit1->geometry(),
            QRect(8, 8, std::max(0, paneDesigned.width() + dw), std::max(0, paneDesigned.height() + dh)));
        // Everything else keeps its distance to the left and the bottom edge.
        for (const char* name : bottomAnchored)
            EXPECT_EQ(Control(name)->geometry(), designed.value(QLatin1String(name)).translated(0, dh))
                << name;
        // Contents of a group box keep their place inside it.
        EXPECT_EQ(form.EditWidth->geometry(), editDesigned);
    }
}

TEST_F(WindowTest, TabCyclesThroughTheBoxesAndThePaneFromEditWidth)
{
    ASSERT_TRUE(ShowActive(form));
    ASSERT_EQ(QApplication::focusWidget(), form.EditWidth);

    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    QStringList forward;
    for (int i = 0; i < 9; ++i)
        forward.append(press(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(forward,
              (QStringList{"EditLength", "EditSize", "EditColor", "EditSearch", "EditSpace", "RichEdit1",
                           "EditYosan", "EditKessan", "EditWidth"}));
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), QStringLiteral("EditKessan"));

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

    const QPointF inside(form.LinkLabel1->width() / 2.0, form.LinkLabel1->height() / 2.0);
    const QPointF global = form.LinkLabel1->mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(form.LinkLabel1, &press);
    QCoreApplication::sendEvent(form.LinkLabel1, &release);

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
    const QList<QWidget*> controls{&form, form.Label7, form.RichEdit1};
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
