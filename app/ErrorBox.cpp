/*
 * Turns an exception that leaves a handler's body into a modal box and a false result, so that it
 * does not travel on into Qt's event loop.
 */
#include "ErrorBox.h"

#include "DialogRunner.h"
#include "MessageBoxes.h"
#include "MessageDialog.h"

#include "text/Errors.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarvelo::app {

QString ApplicationTitle(const QString& executablePath)
{
    QString name = executablePath;
    // Both separators are looked for on every platform; with neither, the result is -1 and mid(0)
    // keeps the whole name.
    const qsizetype folderEnd = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(folderEnd + 1);
    // The first dot counts, not the last: "Tool.v2.exe" gives "Tool".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ApplicationTitle()
{
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

void ShowErrorBox(QWidget* owner, const QString& message)
{
    MessageDialog box(owner, ApplicationTitle(), QStyle::SP_MessageBoxCritical, ErrorBoxText(message),
                      {DialogButton{QStringLiteral("OK"), DialogResult::Ok}}, 0, DialogResult::Ok);
    DialogRunner::Exec(box);
}

bool RunGuarded(QWidget* owner, const std::function<void()>& body)
{
    QString message;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        message = ErrorMessage(e); // our own text, or the condition in Japanese
    } catch (...) {
        // Something thrown that is no std::exception has no text to read, so a plain one stands in
        // for it.
        message = ErrorMessage(std::exception());
    }
    // Shown after the catch: the exception is gone before the box runs its own event loop.
    ShowErrorBox(owner, message);
    return false;
}

} // namespace tarvelo::app
