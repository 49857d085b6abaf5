// The window's place and size, kept in a state file of its own and brought back onto a screen.

#include "MainWindow.h"
#include "WindowPlace.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace tarvelo::test {
namespace {

using namespace tarvelo::app;

TEST(WindowPlace, StaysWhereItWasWhileItsTopIsOnAScreenElseCentresOnThePrimary)
{
    const QRect primary(0, 0, 1920, 1040);   // a task bar below
    const QRect second(1920, 0, 1280, 1024); // to the right
    struct Row {
        const char* name;
        QRect saved;
        QRect expected;
    };
    const Row rows[] = {
        {"on the primary screen", {100, 80, 600, 500}, {100, 80, 600, 500}},
        {"on the second screen", {2200, 100, 600, 500}, {2200, 100, 600, 500}},
        {"partly past the right edge, its top still there", {1800, 100, 600, 500}, {1800, 100, 600, 500}},
        {"on a second screen that is gone", {3400, 100, 600, 500}, {660, 270, 600, 500}},
        {"its top above every screen", {100, -400, 600, 500}, {660, 270, 600, 500}},
        {"only a sliver of its top on a screen", {3150, 100, 600, 500}, {660, 270, 600, 500}},
        {"gone and larger than the primary screen", {5000, 0, 2560, 1400}, {0, 0, 1920, 1040}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlaceOnScreens(row.saved, {primary, second}, primary), row.expected) << row.name;
}

class RememberedPlace : public ::testing::Test {
protected:
    TempDir settings;
    TempDir state;
    QString StateFile() const { return state.path(QStringLiteral("window.ini")); }
};

// Closed at one place and size, the window opens there again; the settings file is not written.
TEST_F(RememberedPlace, TheWindowComesBackWhereItWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect left(screen.topLeft() + QPoint(30, 40), QSize(600, 480));
    {
        MainWindow form(settings.path());
        form.RememberPlaceIn(StateFile());
        form.show();
        form.setGeometry(left);
        ASSERT_TRUE(WaitFor([&] { return form.geometry() == left; }));
        EXPECT_TRUE(form.close());
    }
    const std::optional<WindowPlace> kept = WindowStateFile(StateFile()).Read();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->normal, left);
    EXPECT_FALSE(kept->maximized);
    EXPECT_FALSE(QFileInfo::exists(settings.path(QStringLiteral("set.ini"))));

    MainWindow again(settings.path());
    again.RememberPlaceIn(StateFile());
    EXPECT_EQ(again.geometry(), left);
}

TEST_F(RememberedPlace, APlaceOnNoScreenOpensCentredOnThePrimaryOne)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(WindowStateFile(StateFile()).Write({QRect(screen.right() + 2000, 50, 560, 460), false}));
    MainWindow form(settings.path());
    form.RememberPlaceIn(StateFile());
    EXPECT_EQ(form.size(), QSize(560, 460));
    EXPECT_LE((form.geometry().center() - screen.center()).manhattanLength(), 1);
}

// A place kept before the window had its menu bar counts no bar in its height: the window grows
// by the bar, so that the log pane comes back as large as it was; a place kept since is as kept.
TEST_F(RememberedPlace, APlaceKeptWithoutTheMenuBarGrowsByIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint at = screen.topLeft() + QPoint(30, 40);
    state.write(QStringLiteral("window.ini"),
                QStringLiteral("[window]\nx=%1\ny=%2\nwidth=600\nheight=480\nmaximized=false\n")
                    .arg(at.x())
                    .arg(at.y())
                    .toUtf8());
    {
        MainWindow form(settings.path());
        form.RememberPlaceIn(StateFile());
        EXPECT_EQ(form.geometry(), QRect(at, QSize(600, 480 + form.MenuBarHeight())));
        form.show();
        EXPECT_TRUE(form.close());
    }
    const std::optional<WindowPlace> kept = WindowStateFile(StateFile()).Read();
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->heightWithMenuBar);
    MainWindow again(settings.path());
    again.RememberPlaceIn(StateFile());
    EXPECT_EQ(again.geometry().size(), kept->normal.size()); // not grown a second time
}

TEST_F(RememberedPlace, AMissingOrUnusableFileLeavesTheDesignedSize)
{
    for (const QByteArray& content :
         {QByteArray(), QByteArray("[window]\nx=10\ny=10\nwidth=abc\nheight=400\n")}) {
        if (!content.isNull())
            state.write(QStringLiteral("window.ini"), content);
        MainWindow form(settings.path());
        form.RememberPlaceIn(StateFile());
        EXPECT_EQ(form.size(),
                  QSize(MainWindow::kDesignedWidth, MainWindow::kDesignedHeight + form.MenuBarHeight()));
    }
}

} // namespace
} // namespace tarvelo::test
