#pragma once
// The run log as it leaves the window, kept as a file or copied: the log's lines with what the
// window knows around them. Before a run's first line stands the date and time it started
// (「【実行開始 2026-12-18 09:30:12】」), under each problem or caution line that has one its reason,
// the same as the line's tool tip (「　　└ 理由：ファイルが見つかりません」), and after a run's last
// line the status line's sum of it (「【完了：整形 2 件・…】」). The log's own lines stay exactly as
// they are.
//
// A file is UTF-8 text, one line a line (CR LF, as the documents end their lines), or an HTML page
// in which the problems are red and the cautions dark orange, as in the window, chosen by the
// file name's ending (".htm" or ".html", any case).
// Control characters are shown as their stand-ins (ShownText), as in the window, so that a line of
// the file is always one log line.

#include "job/RunLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace tarvelo::app {

// One run whose lines stand in the log, as the window saw it.
struct LoggedRun {
    int firstLine = 0; // the model's index of its first line
    QDateTime started;
    int endLine = -1; // behind its last line, once it has ended
    QString summary;  // the status line's sum, once it has ended
};

// One line of the log as it leaves the window: a log line, or what the window adds around it.
struct LogPiece {
    enum class Kind { RunStarted, Line, Reason, RunSummary };
    Kind kind = Kind::Line;
    QString text; // as shown: control characters as stand-ins
    LogLevel level = LogLevel::Info; // a log line's
    int line = -1;                   // the model's index, for a log line
};

// The lines [first, last) of the log with the runs' start and summary lines and the reasons of the
// problems and cautions. A run's start comes with its first line, its summary with its last line.
// shown, when given, picks the log lines to take (as the pane's view of the problems and cautions
// does); the run lines come all the same.
QList<LogPiece> LogPieces(const RunLogModel& log, const QList<LoggedRun>& runs, int first, int last,
                          const std::function<bool(int line)>& shown = {});

QString RunStartedText(const QDateTime& started);
QString ReasonText(const QString& reason);

// lineEnd ends every line, the last one too.
QString PiecesAsText(const QList<LogPiece>& pieces, const QString& lineEnd);
// A whole HTML page in UTF-8.
QString PiecesAsHtml(const QList<LogPiece>& pieces);

bool IsHtmlFileName(const QString& fileName);
QByteArray LogAsText(const RunLogModel& log, const QList<LoggedRun>& runs);
QByteArray LogAsHtml(const RunLogModel& log, const QList<LoggedRun>& runs);

// Writes the whole log to the file in one step (an old file is replaced only by a whole new one).
// Throws tarvelo::Exception naming the file when it cannot be written.
void SaveLogFile(const QString& fileName, const RunLogModel& log, const QList<LoggedRun>& runs = {});

} // namespace tarvelo::app
