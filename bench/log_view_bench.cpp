// Benchmark of the window's log pane: appends N log lines (100,000 by default) to a run log that a
// LogView follows, held as during a run, with one line in four marked red as broken links are, and
// events handled as the window handles them between documents (every --every lines; 0: only at the
// end). Reports the time until the pane shows every line and the process's peak resident memory.
// Goals: within 5 s and under 300 MB for 100,000 lines. Run it offscreen or under a display:
//   QT_QPA_PLATFORM=offscreen tarvelo-log-view-bench [--lines N] [--every N]

#include "LogView.h"

#include "job/RunLog.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    int lines = 100000;
    int every = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0)
            lines = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--every") == 0)
            every = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    tarvelo::RunLogModel model(QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。"));
    tarvelo::app::LogView view;
    view.resize(534, 185);
    view.show();
    view.Follow(model);
    QCoreApplication::processEvents();

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    view.HoldUpdates(true);
    const QString document = QStringLiteral("/home/shokuin/gikai/r05-6gatsu/議案第%1号/gian.htm");
    for (int n = 0; n < lines; ++n) {
        tarvelo::LogFacts facts;
        facts.document = document.arg(n / 1000);
        if (n % 4 == 3) {
            facts.kind = tarvelo::LogKind::Broken;
            facts.link = QStringLiteral("shiryou/kyu%1.htm").arg(n);
            model.AddError(QStringLiteral("リンク切れ：") + facts.link, facts);
        } else {
            model.Add(QStringLiteral("様式%1").arg(n % 90 + 10), facts);
        }
        if (every > 0 && n % every == every - 1)
            QCoreApplication::processEvents();
    }
    view.HoldUpdates(false);
    QCoreApplication::processEvents(); // the repaint of the last lines
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    const bool shown = view.document()->blockCount() == model.lineCount() + 1;
    std::printf("%d lines, events every %d: %.2f s (goal <= 5 s) %s, peak memory %.1f MiB (before: %.1f MiB; "
                "goal < 300 MB) %s%s\n",
                lines, every, seconds, seconds <= 5.0 ? "met" : "NOT met", double(after.ru_maxrss) / 1024,
                double(before.ru_maxrss) / 1024, after.ru_maxrss * 1024.0 < 300e6 ? "met" : "NOT met",
                shown ? "" : " (the pane does not show every line)");
    return shown ? 0 : 1;
}
