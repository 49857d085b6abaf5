#include "CloseQuestions.h"

#include "ErrorBox.h"
#include "MessageBoxes.h"
#include "RunController.h"
#include "SettingsPanel.h"

#include <QDir>
#include <QFileInfo>

namespace tarvelo::app {

QString CloseDuringRunQuestion(int done, int known)
{
    const QString counts
        = known >= 0 ? QStringLiteral("%1 / %2").arg(done).arg(known) : QStringLiteral("%1 件完了").arg(done);
    return QStringLiteral("処理中です（%1）。中止して閉じますか？").arg(counts);
}

bool SaveSettingsIfConfirmed(QWidget& window, SettingsPanel& settings, SettingsLocation& location)
{
    if (!settings.Changed())
        return true;
    const DialogResult answer
        = ShowMessageBox(&window, QStringLiteral("設定を保存しますか？"), MessageKind::Confirmation,
                         {MessageButton::Yes, MessageButton::No, MessageButton::Cancel});
    if (answer == DialogResult::Cancel)
        return false;
    if (answer != DialogResult::Yes)
        return true;
    // The user's own settings folder may not exist yet; if it cannot be made, the write below
    // fails and names the file.
    QDir().mkpath(QFileInfo(location.file).absolutePath());
    // All eight at once, changed or not, so a failure leaves the previous file whole.
    settings.Save(location.file);
    // From now on the settings are read back from where they were written.
    location.readFile = location.file;
    return true;
}

CloseOutcome AskBeforeClose(QWidget& window, RunController& runs, SettingsPanel& settings,
                            SettingsLocation& location)
{
    if (runs.ClosingAfterRun()) // answered already; the run is being stopped
        return CloseOutcome::StayOpen;
    // The run is asked about first: いいえ keeps the window and the run going.
    if (runs.Running()) {
        if (!AskYesNo(&window,
                      CloseDuringRunQuestion(runs.DocumentsDoneInDrop(), runs.DocumentsInDropKnown())))
            return CloseOutcome::StayOpen;
        runs.RequestStop(false);
    }
    bool goOn = false;
    // A failed save shows its error and keeps the window open; so does キャンセル (a run stopped
    // above stays stopped).
    if (!RunGuarded(&window, [&] { goOn = SaveSettingsIfConfirmed(window, settings, location); }) || !goOn)
        return CloseOutcome::StayOpen;
    if (runs.Running()) {
        // The window must outlive the run that is writing to it: it closes when the run ends.
        runs.RequestStop(true);
        return CloseOutcome::CloseWhenRunEnds;
    }
    return CloseOutcome::Close;
}

} // namespace tarvelo::app
