// Tarvelo: one main window, then the event loop until that window is closed.

#include "MainWindow.h"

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
    QApplication application(argc, argv);
    MainWindow form;
    ShowMainWindow(form);
    application.exec();
    return 0;
}
