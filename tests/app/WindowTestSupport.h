#pragma once
// Helpers for window tests on Qt's offscreen platform: modal dialogs answered from the test,
// window activation, and drops built by hand.

#include "DialogRunner.h"
#include "MainWindow.h"
#include "MessageDialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace tarvelo::test {

// What a test saw of one modal dialog.
struct ShownDialog {
    QString caption;
    QString text;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    QStringList buttons;
    QString defaultButton;
    app::DialogResult escapeResult = app::DialogResult::None;
    QRect frame;
};

// Answers every modal dialog while it lives: each dialog takes the next queued answer (a result
// code) and is recorded. A dialog with no answer queued fails the test and is dismissed as by Esc.
class DialogAnswers {
public:
    DialogAnswers()
    {
        app::DialogRunner::SetAnswerer([this](QDialog& dialog) { return Answer(dialog); });
    }
    ~DialogAnswers() { app::DialogRunner::SetAnswerer({}); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    void Queue(int result) { answers.push_back(result); }
    void Queue(app::DialogResult result) { answers.push_back(int(result)); }
    // Runs during the dialog, before it is answered (to post events, look at the window...).
    std::function<void()> whileShown;

    std::deque<int> answers;
    std::vector<ShownDialog> shown;

private:
    int Answer(QDialog& dialog)
    {
        ShownDialog seen;
        seen.caption = dialog.windowTitle();
        seen.frame = dialog.frameGeometry();
        if (auto* box = qobject_cast<app::MessageDialog*>(&dialog)) {
            seen.text = box->text();
            seen.icon = box->icon();
            for (QPushButton* button : box->buttons())
                seen.buttons.append(button->text());
            if (QPushButton* def = box->defaultButton())
                seen.defaultButton = def->text();
            seen.escapeResult = box->escapeResult();
        }
        shown.push_back(seen);
        if (whileShown)
            whileShown();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << seen.caption.toStdString() << ": "
                          << seen.text.toStdString();
            return int(seen.escapeResult);
        }
        const int result = answers.front();
        answers.pop_front();
        return result;
    }
};

// Shows the window and makes it the active one, as the user's first click would.
inline bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    // By the clock: the window system answers at its own pace (under Wine, through the X server),
    // and a loop of event rounds may end before it has answered at all.
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != &window && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (QApplication::activeWindow() != &window) {
            QThread::msleep(10);
            window.activateWindow();
        }
    }
    return QApplication::activeWindow() == &window;
}

// A drag that enters the window and then drops there, as a file manager's drag does: Qt hands
// the drop to the widget that accepted the drag's entry. The caller then lets the events run.
inline void PostDrop(QWidget& window, const QMimeData& data)
{
    const QPoint inside(20, 20);
    QCoreApplication::postEvent(
        &window, new QDragEnterEvent(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        &window, new QDropEvent(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier));
}

inline void DropUrls(QWidget& window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    PostDrop(window, data);
    // The drag events, then the drop handler they queue.
    QCoreApplication::sendPostedEvents(&window);
    QCoreApplication::sendPostedEvents(&window);
}

// Drops these local paths on the window and lets it handle the drop (without waiting for the run).
inline void DropPaths(QWidget& window, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    DropUrls(window, urls);
}

// Lets the window's events run until the condition holds or 20 s have passed.
inline bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Lets the window's events run until no run goes on (the last one's lines are in the log).
inline bool WaitForRunEnd(const MainWindow& window)
{
    return WaitFor([&] { return !window.JobRunning(); });
}

// Runs the drop to its end, as the user sees it from the desk.
inline void DropPathsAndWait(MainWindow& window, const QStringList& paths)
{
    DropPaths(window, paths);
    EXPECT_TRUE(WaitForRunEnd(window));
}
inline void RunDrop(MainWindow& window, const QStringList& paths)
{
    window.ReceiveDropFiles(paths);
    EXPECT_TRUE(WaitForRunEnd(window));
}

// The texts of the window's log lines, in order.
inline QStringList LogTexts(const MainWindow& window)
{
    QStringList texts;
    for (const auto& line : window.LogModel().lines())
        texts.append(line.text.toString());
    return texts;
}

// A control of the window by its object name.
template <class Control = QWidget> Control* Find(const QWidget& window, const QString& name)
{
    Control* control = window.findChild<Control*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}
template <class Control = QWidget> Control* Find(const QWidget& window, const char* name)
{
    return Find<Control>(window, QLatin1String(name));
}

} // namespace tarvelo::test
