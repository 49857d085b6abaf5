#pragma once
// Keeping the log as a file: the save dialog, which offers a name with the date
// (「ログ_2026-12-18.txt」) in the folder the log was last kept in, and writes text or HTML.
//
// The folder is remembered in the window's state file ("window.ini", see WindowPlace.h), never in
// "set.ini". The file's kind follows its name's ending; a name typed without ".txt", ".htm" or
// ".html" gets the ending of the type chosen in the dialog, and choosing the other type changes
// the ending of the name in the box.

#include "text/Clock.h"

#include <QDate>
#include <QString>

class QWidget;

namespace tarvelo::app {

class LogView;

enum class LogFileType { Text, Html, Any };

QString OfferedLogFileName(const QDate& date);
// The file to write when the dialog returned `chosen` with the type `type`.
QString LogFileNameForType(const QString& chosen, LogFileType type);

// The folder the log was last kept in, from the state file; empty when none is known (or the
// state file is empty: nothing is remembered).
QString RememberedLogFolder(const QString& stateFile);
void RememberLogFolder(const QString& stateFile, const QString& folder);

// Asks for a file and writes the log the view shows there (every line, whatever the view
// filters). The name offered carries the date of the last run, else today's by the clock.
// Throws tarvelo::Exception when the file cannot be written.
void AskAndSaveLog(QWidget* parent, const LogView& view, const QString& stateFile,
                   const Clock& clock = SystemClock());

} // namespace tarvelo::app
