#include "DialogRunner.h"

#include <QDialog>

namespace tarvelo::app {

namespace {
DialogRunner::Answerer& CurrentAnswerer()
{
    static DialogRunner::Answerer answerer;
    return answerer;
}
} // namespace

int DialogRunner::Exec(QDialog& dialog)
{
    // Copied, so that an answerer that replaces itself does not destroy the running function.
    const Answerer answerer = CurrentAnswerer();
    if (answerer)
        return answerer(dialog);
    return dialog.exec();
}

void DialogRunner::SetAnswerer(Answerer answerer)
{
    CurrentAnswerer() = std::move(answerer);
}

} // namespace tarvelo::app
