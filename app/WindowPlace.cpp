/*
 * Keeps a window's place in an INI file and puts the window back at it. PlaceOf takes the place
 * and WindowStateFile::Write stores it; at the next start Read returns it and Restore applies it.
 * Between the two, PlaceOnScreens decides from plain rectangles, without asking for the real
 * screens, whether the saved place can still be used.
 */
#include "WindowPlace.h"

#include "files/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace tarvelo::app {

namespace {

// QSettings takes the part before the slash as a group, so the keys stand under [window] in the
// file.
const QString kSection = QStringLiteral("window/");

// How much of the window's top must lie on a screen for the clerk to grab it there.
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 24;

// The strip must lie on this one screen over its full height. On a screen 1920 wide starting at 0,
// a window 800 wide passes at x = 1820 (100 pixels showing) and fails at 1850 (70). A window
// narrower than 100 must show its whole width.
bool ReachableOn(const QRect& place, const QRect& screen)
{
    const QRect top(place.left(), place.top(), place.width(), std::min(place.height(), kGripHeight));
    const QRect onScreen = top.intersected(screen);
    return onScreen.width() >= std::min(place.width(), kGripWidth) && onScreen.height() >= top.height();
}

} // namespace

QString WindowStateFile::DefaultFile()
{
    return QDir::toNativeSeparators(QDir(tarvelo::UserSettingsFolder()).filePath(QStringLiteral("window.ini")));
}

std::optional<WindowPlace> WindowStateFile::Read() const
{
    const QSettings state(file_, QSettings::IniFormat);
    bool ok[4] = {};
    const QRect normal(state.value(kSection + QStringLiteral("x")).toInt(&ok[0]),
                       state.value(kSection + QStringLiteral("y")).toInt(&ok[1]),
                       state.value(kSection + QStringLiteral("width")).toInt(&ok[2]),
                       state.value(kSection + QStringLiteral("height")).toInt(&ok[3]));
    // A missing or non-numeric key clears its flag, so a missing file ends here too, as does a
    // width or height of zero or less.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || normal.isEmpty())
        return std::nullopt;
    // A file without "menu_bar" gives false, although the struct's own default is true: such a
    // height was saved without the bar.
    return WindowPlace{normal, state.value(kSection + QStringLiteral("maximized")).toBool(),
                       state.value(kSection + QStringLiteral("menu_bar"), false).toBool()};
}

bool WindowStateFile::Write(const WindowPlace& place) const
{
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSettings state(file_, QSettings::IniFormat);
    state.setValue(kSection + QStringLiteral("x"), place.normal.x());
    state.setValue(kSection + QStringLiteral("y"), place.normal.y());
    state.setValue(kSection + QStringLiteral("width"), place.normal.width());
    state.setValue(kSection + QStringLiteral("height"), place.normal.height());
    state.setValue(kSection + QStringLiteral("maximized"), place.maximized);
    state.setValue(kSection + QStringLiteral("menu_bar"), place.heightWithMenuBar);
    // Writes now, so that the status read next covers the write itself.
    state.sync();
    return state.status() == QSettings::NoError;
}

QRect PlaceOnScreens(const QRect& saved, const QList<QRect>& screens, const QRect& primary)
{
    for (const QRect& screen : screens)
        if (ReachableOn(saved, screen))
            return saved;
    // A saved 2500 x 900 on a primary area of 1920 x 1040 becomes 1920 x 900; each side is limited
    // on its own.
    QRect centred(QPoint(), saved.size().boundedTo(primary.size()));
    centred.moveCenter(primary.center());
    return centred;
}

WindowPlace PlaceOf(const QWidget& window)
{
    // normalGeometry keeps the unmaximized size even while the window is maximized. The menu bar
    // flag is left at its default, true.
    return {window.normalGeometry(), window.isMaximized()};
}

void Restore(QWidget& window, const WindowPlace& place)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // Set before maximizing, so the window has this place to return to when it is restored down.
    window.setGeometry(PlaceOnScreens(place.normal, screens, primary->availableGeometry()));
    if (place.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace tarvelo::app
