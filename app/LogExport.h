#pragma once
// The run log kept as a file: UTF-8 text, one log line a line (CR LF, as the documents end their
// lines), or an HTML page in which the red lines are red, chosen by the file name's ending
// (".htm" or ".html", any case). Control characters are shown as their stand-ins (ShownText), as
// in the window, so that a line of the file is always one log line.

#include "job/RunLog.h"

#include <QByteArray>
#include <QString>

namespace tarvelo::app {

bool IsHtmlFileName(const QString& fileName);
QByteArray LogAsText(const QList<RunLogModel::Line>& lines);
QByteArray LogAsHtml(const QList<RunLogModel::Line>& lines);

// Writes the log to the file in one step (an old file is replaced only by a whole new one).
// Throws tarvelo::Exception naming the file when it cannot be written.
void SaveLogFile(const QString& fileName, const QList<RunLogModel::Line>& lines);

} // namespace tarvelo::app
