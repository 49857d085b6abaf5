#pragma once
// Every modal dialog of the window is shown through here. Normally the dialog runs its own
// event loop until the user answers; a test installs an answerer instead, which receives the
// fully built (and placed) dialog, may inspect it, and returns the result, so that no test
// ever blocks on a modal box.

#include <functional>

class QDialog;

namespace tarvelo::app {

class DialogRunner {
public:
    using Answerer = std::function<int(QDialog& dialog)>;

    // The dialog's result code: what the user chose, or what the answerer returned.
    static int Exec(QDialog& dialog);

    // Replaces the modal loop for every later dialog; an empty function restores it.
    static void SetAnswerer(Answerer answerer);
};

} // namespace tarvelo::app
