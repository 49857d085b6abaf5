// Tarvelo: one main window, then the event loop until that window is closed.

#include "ErrorBox.h"
#include "MainWindow.h"
#include "QtTranslations.h"
#include "WindowPlace.h"

#include "files/InterruptCleanup.h"

#include <QApplication>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Opens the window as the starting shell asks: maximized or minimized when a shortcut says so.
void ShowMainWindow(QWidget& window)
{
#ifdef _WIN32
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        if (startup.wShowWindow == SW_SHOWMAXIMIZED) {
            window.showMaximized();
            return;
        }
        if (startup.wShowWindow == SW_SHOWMINNOACTIVE) {
            window.showMinimized();
            return;
        }
    }
#endif
    window.show();
}

} // namespace

int main(int argc, char* argv[])
{
    tarvelo::InstallInterruptCleanup();
    QApplication application(argc, argv);
    tarvelo::app::InstallQtTranslations(application);
    // Nothing may leave main: an error that escapes the window (while it is made, say) is shown
    // in the error box like any other, and the program ends.
    int status = 0;
    const bool ran = tarvelo::app::RunGuarded(nullptr, [&] {
        MainWindow form;
        form.RememberPlaceIn(tarvelo::app::WindowStateFile::DefaultFile());
        ShowMainWindow(form);
        application.exec();
    });
    if (!ran)
        status = 2;
    return status;
}
