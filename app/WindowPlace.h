#pragma once
// Where the window stood and how large it was, kept for each user in a state file of its own
// ("window.ini" in the user's settings folder, an INI file written through QSettings). It is
// never "set.ini": that file holds the eight settings and is written only when the clerk says so.
//
// The window comes back where it was left, as long as that place is still on a screen: a
// notebook taken from its second monitor, or a remote desktop of another size, would otherwise
// open it where nobody can see it. A place on no screen gives the saved size centred on the
// primary screen.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace tarvelo::app {

struct WindowPlace {
    QRect normal;           // the window's inside (frame aside) when neither maximized nor minimized
    bool maximized = false; // whether it was maximized when it was closed
    // Whether the height counts the menu bar: a place kept by a version without one does not, and
    // the window then grows by the bar so that the log pane keeps its size.
    bool heightWithMenuBar = true;
};

class WindowStateFile {
public:
    explicit WindowStateFile(QString file) : file_(std::move(file)) {}
    // "window.ini" in the user's settings folder (beside the user's "set.ini", if there is one).
    static QString DefaultFile();

    const QString& file() const { return file_; }
    // Nothing when the file is missing or holds no usable place.
    std::optional<WindowPlace> Read() const;
    // False when it could not be written; the window closes all the same (a place not kept costs
    // the clerk one drag next time, an error box at every close would cost more).
    bool Write(const WindowPlace& place) const;

private:
    QString file_;
};

// Where a window saved at `saved` opens, given the available area of every screen (work areas,
// task bars aside) and of the primary one: the saved place when a strip along its top (where its
// title bar is grabbed) lies on one of the screens; else the saved size, no larger than the
// primary screen's area, centred on it.
QRect PlaceOnScreens(const QRect& saved, const QList<QRect>& screens, const QRect& primary);

// The window's place now, and the window put at a place that was saved (PlaceOnScreens with the
// screens as they are; maximized again when it was). Call before it is shown.
WindowPlace PlaceOf(const QWidget& window);
void Restore(QWidget& window, const WindowPlace& place);

} // namespace tarvelo::app
