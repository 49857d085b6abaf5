#pragma once
// What closing the window asks before it lets the window go, in this order:
//
// - During a run, 「処理中です（25 / 50）。中止して閉じますか？」 with the documents of the drop in
//   hand done and of those the run has counted (「処理中です（3 件完了）。…」 before it knows how
//   many). いいえ keeps the window and the run; はい stops the run as 中止 does.
// - While a box differs from what was loaded or saved, 「設定を保存しますか？」: はい writes all the
//   settings in one step, いいえ goes on without writing, キャンセル keeps the window open (a run
//   stopped above stays stopped). A save that fails shows its error and keeps the window open.
//
// Once both are answered the window closes, or, when a run was stopped for it, the run is told
// to end the window and the window closes when the run has ended (the window must outlive the
// run that writes to it). A close asked for again meanwhile is answered with "stay open".

#include "files/SettingsLocation.h"

#include <QString>

class QWidget;

namespace tarvelo::app {

class RunController;
class SettingsPanel;

enum class CloseOutcome { Close, StayOpen, CloseWhenRunEnds };

CloseOutcome AskBeforeClose(QWidget& window, RunController& runs, SettingsPanel& settings,
                            tarvelo::SettingsLocation& location);

// The settings question alone: false when the clerk chose キャンセル. After はい the settings are
// read back from where they were written (location.readFile becomes location.file); the user's
// own settings folder is made first when it does not exist. Throws when the file cannot be written.
bool SaveSettingsIfConfirmed(QWidget& window, SettingsPanel& settings, tarvelo::SettingsLocation& location);

// 「処理中です（25 / 50）。中止して閉じますか？」; known < 0: the run has not counted the drop yet.
QString CloseDuringRunQuestion(int done, int known);

} // namespace tarvelo::app
