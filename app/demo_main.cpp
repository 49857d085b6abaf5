// The window with a drop handed to it once it is up, for pictures of the window at work:
//   tarvelo-window-demo SETTINGS_FOLDER READY_FILE PATH...
// SETTINGS_FOLDER holds the "set.ini" to use. The PATHs arrive as one drop, through the same
// drop handler a drag from a file manager reaches; READY_FILE is created once that drop has been
// handled. The window then stays open until it is closed.

#include "MainWindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: tarvelo-window-demo SETTINGS_FOLDER READY_FILE PATH...\n");
        return 2;
    }
    MainWindow form(args[1]);
    form.show();

    const QString readyFile = args[2];
    QList<QUrl> urls;
    for (const QString& path : args.mid(3))
        urls.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));

    QTimer::singleShot(500, &form, [&form, urls, readyFile] {
        QMimeData data;
        data.setUrls(urls);
        // A drag enters the window and drops there, as from a file manager.
        const QPoint inside(form.width() / 2, form.height() / 2);
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        // Queued behind the drop handler, so it runs once the drop has been handled.
        QMetaObject::invokeMethod(
            &form,
            [readyFile] {
                QFile ready(readyFile);
                if (!ready.open(QIODevice::WriteOnly))
                    std::fprintf(stderr, "cannot create %s\n", qPrintable(readyFile));
            },
            Qt::QueuedConnection);
    });

    application.exec();
    return 0;
}
