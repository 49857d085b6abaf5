#pragma once
// The standard error box: what the user sees when an error leaves one of the window's handlers.
// The handler's work stops there; the window goes on with the next event.

#include <QString>
#include <functional>

class QWidget;

namespace tarvelo::app {

// The executable's file name without its folder, cut at its first ".", every character after
// the first in lower case: "Tarvelo" for ".../Tarvelo" or "...\TARVELO.EXE".
QString ApplicationTitle(const QString& executablePath);
// The title of the running program.
QString ApplicationTitle();

// The message with "." appended when it is not empty and its last character's code is above
// that of "." (so after letters, digits and Japanese text, but not after "." or ")").
QString ErrorBoxText(const QString& message);

// Stop icon, OK button, the application title as caption. Shown through DialogRunner.
void ShowErrorBox(QWidget* owner, const QString& message);

// Runs a handler's body. An error that leaves it (tarvelo::Exception or any std::exception) is
// shown in the error box; returns false then, true when the body ran to its end.
bool RunGuarded(QWidget* owner, const std::function<void()>& body);

} // namespace tarvelo::app
