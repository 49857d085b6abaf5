// Benchmark of the window's answer to the user during a run: while a 40 MiB document is formatted
// and its 60 web links wait on a slow loopback server (each answers after 3 s, six at a time), a
// key is pressed in a settings box every --every ms (50 times by default), and the time from the
// key press entering the window's event queue to the box's repaint is taken. Reports the median
// and the worst, and how many presses came while the run went on. Goal: under 50 ms.
// Run it under a real X server:
//   xvfb-run -a tarvelo-window-latency-bench [--mb 40] [--presses 50] [--every 200]

#include "MainWindow.h"

#include "support/LoopbackHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A bill document of about `mb` MiB in code page 932: body text with rule lines, the web links
// spread through it.
QByteArray BillDocument(int mb, const QStringList& links)
{
    const QByteArray text
        = "<p class=MsoNormal>\x82\xa0\x82\xa2\x82\xa4\x8b\x63\x89\xef\x82\xcc\x8b\x63\x8c\x88"
          "\x82\xf0\x8b\x81\x82\xdf\x82\xe9\x81\x42</p>\r\n";
    const QByteArray rule = "<hr size=2 width=\"100%\" align=center>\r\n";
    const qsizetype target = qsizetype(mb) * 1024 * 1024;
    const qsizetype every = target / (links.size() + 1);
    QByteArray document = "<html>\r\n<body>\r\n";
    document.reserve(target + 4096);
    qsizetype nextLink = every;
    int link = 0;
    int line = 0;
    while (document.size() < target) {
        document += ++line % 50 == 0 ? rule : text;
        if (document.size() >= nextLink && link < links.size()) {
            document += "<p><a href=\"" + links[link++].toLatin1() + "\">link</a></p>\r\n";
            nextLink += every;
        }
    }
    document += "</body>\r\n</html>\r\n";
    return document;
}

// Takes the time at which a widget starts to repaint.
class PaintWatch : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    qint64 pressedAt = -1;
    std::vector<qint64> latencies;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && pressedAt >= 0) {
            latencies.push_back(clock->nsecsElapsed() - pressedAt);
            pressedAt = -1;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    int mb = 40;
    int presses = 50;
    int every = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mb") == 0)
            mb = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--presses") == 0)
            presses = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--every") == 0)
            every = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    QTemporaryDir settings, docs;
    tarvelo::test::LoopbackHttpServer server;
    server.setDefaultAnswer(tarvelo::test::CannedAnswer::Status(200).after(3s));
    QStringList links;
    for (int i = 0; i < 60; ++i)
        links.append(server.url(QStringLiteral("/page%1.htm").arg(i)));
    const QString document = QDir(docs.path()).filePath(QStringLiteral("gian.htm"));
    {
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly) || file.write(BillDocument(mb, links)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(document));
            return 1;
        }
    }

    MainWindow window(settings.path());
    window.show();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("searchEdit"));
    box->setFocus();
    QElapsedTimer clock;
    clock.start();
    PaintWatch watch;
    watch.clock = &clock;
    box->installEventFilter(&watch);

    int pressed = 0;
    int duringRun = 0;
    QTimer keys;
    keys.setInterval(every);
    QObject::connect(&keys, &QTimer::timeout, &app, [&] {
        if (pressed == presses) {
            keys.stop();
            return;
        }
        duringRun += window.JobRunning() ? 1 : 0;
        // A letter, then Backspace: the box's text changes (and is repainted) every time.
        const bool letter = pressed % 2 == 0;
        watch.pressedAt = clock.nsecsElapsed();
        QCoreApplication::postEvent(box,
                                    new QKeyEvent(QEvent::KeyPress, letter ? Qt::Key_X : Qt::Key_Backspace,
                                                  Qt::NoModifier, letter ? QStringLiteral("x") : QString()));
        QCoreApplication::postEvent(box,
                                    new QKeyEvent(QEvent::KeyRelease, letter ? Qt::Key_X : Qt::Key_Backspace,
                                                  Qt::NoModifier, letter ? QStringLiteral("x") : QString()));
        ++pressed;
    });
    QElapsedTimer run;
    run.start();
    window.ReceiveDropFiles({document});
    keys.start();
    while (window.JobRunning() || keys.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const double runSeconds = double(run.elapsed()) / 1000.0;

    std::vector<qint64> sorted = watch.latencies;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        std::fprintf(stderr, "no repaint was seen\n");
        return 1;
    }
    const double median = double(sorted[sorted.size() / 2]) / 1e6;
    const double worst = double(sorted.back()) / 1e6;
    std::printf(
        "key press to repaint: %zu presses (%d during the run of %.1f s): median %.2f ms, worst %.2f ms "
        "(goal: under 50 ms)\n",
        sorted.size(), duringRun, runSeconds, median, worst);
    return worst < 50.0 ? 0 : 1;
}
