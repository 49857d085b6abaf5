/*
 * Turns the run log into a flat list of pieces, and that list into text or HTML. LogPieces() does
 * all the merging of run lines and reasons with the log lines; the two writers only go through its
 * result in order. Runs refer to log lines by their index in the model, so the runs and the log
 * passed in must belong together.
 */
#include "LogExport.h"

#include "job/ShownText.h"
#include "text/Errors.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <map>

namespace tarvelo::app {

QString RunStartedText(const QDateTime& started)
{
    return QStringLiteral("【実行開始 %1】").arg(started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString ReasonText(const QString& reason)
{
    return QStringLiteral("　　└ 理由：") + ShownText(reason);
}

QList<LogPiece> LogPieces(const RunLogModel& log, const QList<LoggedRun>& runs, int first, int last,
                          const std::function<bool(int line)>& shown)
{
    using Kind = LogPiece::Kind;
    // A range that reaches past either end is cut to the log, and an empty or reversed one yields
    // no pieces.
    first = std::max(first, 0);
    last = std::min(last, log.lineCount());
    // What stands before and after each line. A run that logged nothing is told where it stood.
    std::map<int, QList<LogPiece>> before, after;
    for (const LoggedRun& run : runs) {
        const LogPiece started{Kind::RunStarted, RunStartedText(run.started), LogLevel::Info, -1};
        const LogPiece summary{Kind::RunSummary, QStringLiteral("【%1】").arg(ShownText(run.summary)),
                               LogLevel::Info, -1};
        if (run.endLine == run.firstLine) {
            after[run.firstLine - 1] << started << summary;
            continue;
        }
        before[run.firstLine] << started;
        if (run.endLine > run.firstLine)
            after[run.endLine - 1] << summary;
    }
    QList<LogPiece> pieces;
    for (int i = first; i < last; ++i) {
        if (const auto found = before.find(i); found != before.end())
            pieces << found->second;
        const LogLine& line = log.lines()[i];
        // Without a filter every line is taken. A line that is filtered out takes its reason with
        // it.
        if (!shown || shown(i)) {
            pieces.append({Kind::Line, ShownText(line.text.toString()), line.level, i});
            const QString reason = line.level != LogLevel::Info ? log.reason(i) : QString();
            if (!reason.isEmpty())
                pieces.append({Kind::Reason, ReasonText(reason), LogLevel::Info, i});
        }
        if (const auto found = after.find(i); found != after.end())
            pieces << found->second;
    }
    return pieces;
}

QString PiecesAsText(const QList<LogPiece>& pieces, const QString& lineEnd)
{
    QString text;
    for (const LogPiece& piece : pieces)
        text += piece.text + lineEnd;
    return text;
}

QString PiecesAsHtml(const QList<LogPiece>& pieces)
{
    using Kind = LogPiece::Kind;
    // The page declares UTF-8, so whoever stores this string must encode it that way, as
    // LogAsHtml() does.
    QString html
        = QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                         "<title>Tarvelo のログ</title>\r\n</head>\r\n<body>\r\n<pre>\r\n");
    for (const LogPiece& piece : pieces) {
        const QString escaped = piece.text.toHtmlEscaped();
        // The level is tested before the kind. Reasons and run lines from LogPieces() carry Info,
        // so they fall through to the tests on the kind below.
        if (piece.level == LogLevel::Problem)
            html += QStringLiteral("<span style=\"color:#ff0000\">") + escaped + QStringLiteral("</span>");
        else if (piece.level == LogLevel::Caution)
            html += QStringLiteral("<span style=\"color:#b35900\">") + escaped + QStringLiteral("</span>");
        else if (piece.kind == Kind::Reason)
            html += QStringLiteral("<span style=\"color:#606060\">") + escaped + QStringLiteral("</span>");
        else if (piece.kind == Kind::RunStarted || piece.kind == Kind::RunSummary)
            html += QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
        else
            html += escaped;
        html += QStringLiteral("\r\n");
    }
    html += QStringLiteral("</pre>\r\n</body>\r\n</html>\r\n");
    return html;
}

bool IsHtmlFileName(const QString& fileName)
{
    return fileName.endsWith(u".htm", Qt::CaseInsensitive)
        || fileName.endsWith(u".html", Qt::CaseInsensitive);
}

QByteArray LogAsText(const RunLogModel& log, const QList<LoggedRun>& runs)
{
    return PiecesAsText(LogPieces(log, runs, 0, log.lineCount()), QStringLiteral("\r\n")).toUtf8();
}

QByteArray LogAsHtml(const RunLogModel& log, const QList<LoggedRun>& runs)
{
    return PiecesAsHtml(LogPieces(log, runs, 0, log.lineCount())).toUtf8();
}

void SaveLogFile(const QString& fileName, const RunLogModel& log, const QList<LoggedRun>& runs)
{
    QSaveFile file(fileName);
    const QByteArray bytes = IsHtmlFileName(fileName) ? LogAsHtml(log, runs) : LogAsText(log, runs);
    // The chain stops at the first step that fails, a short write included. Without a successful
    // commit() QSaveFile drops what was written and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(fileName)));
}

} // namespace tarvelo::app
