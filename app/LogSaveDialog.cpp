/*
 * Asks where to save the log, writes it and remembers the folder in an INI file for the next time.
 * The chosen type only completes a name that lacks a known ending; whether text or HTML is written
 * is then decided by the ending alone. An empty state file path switches the remembering off.
 */
#include "LogSaveDialog.h"

#include "DialogRunner.h"
#include "LogExport.h"
#include "LogView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tarvelo::app {

namespace {

const QString kFolderKey = QStringLiteral("log/folder");

const QString kTextFilter = QStringLiteral("テキスト (*.txt)");
const QString kHtmlFilter = QStringLiteral("HTML (*.html *.htm)");
const QString kAnyFilter = QStringLiteral("すべてのファイル (*)");

// Compares whole filter strings, so the dialog must be given these same constants; any other
// filter counts as Any.
LogFileType TypeOfFilter(const QString& filter)
{
    if (filter == kTextFilter)
        return LogFileType::Text;
    if (filter == kHtmlFilter)
        return LogFileType::Html;
    return LogFileType::Any;
}

bool HasLogEnding(const QString& name)
{
    return name.endsWith(u".txt", Qt::CaseInsensitive) || IsHtmlFileName(name);
}

// A name typed without an ending gets the chosen type's. (Choosing a type also changes the ending
// of the name in the box: Qt's own dialog does it, and the system's does it given a default
// suffix.)
void FollowType(QFileDialog& dialog, LogFileType type)
{
    dialog.setDefaultSuffix(type == LogFileType::Html ? QStringLiteral("html") : QStringLiteral("txt"));
}

} // namespace

QString OfferedLogFileName(const QDate& date)
{
    return QStringLiteral("ログ_%1.txt").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString LogFileNameForType(const QString& chosen, LogFileType type)
{
    // An ending that was typed wins over the chosen type: "log.txt" stays as it is under the HTML
    // type, while "log.csv" becomes "log.csv.html".
    if (type == LogFileType::Any || HasLogEnding(QFileInfo(chosen).fileName()))
        return chosen;
    return chosen + (type == LogFileType::Html ? QStringLiteral(".html") : QStringLiteral(".txt"));
}

QString RememberedLogFolder(const QString& stateFile)
{
    if (stateFile.isEmpty())
        return QString();
    // A missing file or key gives an empty string, which the caller takes as no folder remembered.
    return QSettings(stateFile, QSettings::IniFormat).value(kFolderKey).toString();
}

void RememberLogFolder(const QString& stateFile, const QString& folder)
{
    if (stateFile.isEmpty())
        return;
    // A folder not kept costs the clerk a few clicks next time: no error box for it.
    QDir().mkpath(QFileInfo(stateFile).absolutePath());
    QSettings state(stateFile, QSettings::IniFormat);
    // The change reaches the file at the latest when the QSettings object is destroyed on return.
    state.setValue(kFolderKey, QDir::toNativeSeparators(folder));
}

void AskAndSaveLog(QWidget* parent, const LogView& view, const QString& stateFile, const Clock& clock)
{
    QString folder = RememberedLogFolder(stateFile);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A log is dated by the start of its last run, so one started at 23:50 and saved after
    // midnight keeps the day it ran. The clock is asked only when there are no runs.
    const QDate date = view.Runs().isEmpty() ? clock.Now().date() : view.Runs().constLast().started.date();

    QFileDialog dialog(parent, QStringLiteral("ログを保存"), folder,
                       QStringList{kTextFilter, kHtmlFilter, kAnyFilter}.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // filterSelected comes only when the user picks a filter, so the ending for the text filter
    // listed first is set here.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(OfferedLogFileName(date));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { FollowType(dialog, TypeOfFilter(filter)); });
    if (DialogRunner::Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file
        = LogFileNameForType(dialog.selectedFiles().constFirst(), TypeOfFilter(dialog.selectedNameFilter()));
    // When this throws, the line below is skipped: a folder that could not be written to is not
    // remembered, and the error goes to the caller.
    SaveLogFile(file, view.Model(), view.Runs());
    RememberLogFolder(stateFile, QFileInfo(file).absolutePath());
}

} // namespace tarvelo::app
