#pragma once
// Message boxes of the window: a box of a kind (caption and icon) with a row of buttons, centred
// on its owner, with a beep; and the one question the window asks, AskYesNo.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace tarvelo::app {

enum class MessageKind { Warning, Error, Information, Confirmation, Custom };
enum class MessageButton { Yes, No, Ok, Cancel };

// What a box returns: the chosen button (None: the box was closed some other way).
enum class DialogResult { None = 0, Ok, Cancel, Yes, No };

// With an owner: beeps, builds the box for the kind and buttons, places it centred on the
// owner's outer rectangle (frame and title bar included) with no adjustment to the screen,
// shows it modally (through DialogRunner) and returns the chosen button.
// Enter chooses "OK" or else "はい(&Y)"; Esc chooses "キャンセル" or else "いいえ(&N)" or else "OK",
// and DialogResult::Cancel when none of them is there. Without an owner the box is centred on
// the screen.
DialogResult ShowMessageBox(QWidget* owner, const QString& text, MessageKind kind,
                            const QList<MessageButton>& buttons);

// A confirmation box with "はい(&Y)" and "いいえ(&N)": true when the answer is yes.
bool AskYesNo(QWidget* owner, const QString& question);

// Where a dialog of that outer size stands when centred on the owner's outer rectangle:
// each halving truncates toward zero, so a dialog larger than its owner is placed as the
// original tool placed it.
QPoint CentredDialogPos(const QRect& ownerFrame, const QSize& dialogFrame);

} // namespace tarvelo::app
