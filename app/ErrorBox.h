#pragma once
// The standard error box: what the user sees when an error leaves one of the window's handlers.
// The handler's work stops there; the window goes on with the next event.

#include "text/Errors.h"

#include <QString>
#include <functional>

class QWidget;

namespace tarvelo::app {

// The executable's file name without its folder, cut at its first ".", every character after
// the first in lower case: "Tarvelo" for ".../Tarvelo" or "...\TARVELO.EXE".
QString ApplicationTitle(const QString& executablePath);
// The title of the running program.
QString ApplicationTitle();

// The message as shown: tarvelo::ErrorBoxText (text/Errors.h).
using tarvelo::ErrorBoxText;

// Stop icon, OK button, the application title as caption. Shown through DialogRunner.
void ShowErrorBox(QWidget* owner, const QString& message);

// Runs a handler's body. An error that leaves it (tarvelo::Exception, any std::exception, or
// anything else thrown) is shown in the error box, worded in Japanese; returns false then, true
// when the body ran to its end.
bool RunGuarded(QWidget* owner, const std::function<void()>& body);

} // namespace tarvelo::app
