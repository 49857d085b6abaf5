#pragma once
// MessageDlg of the helper unit: a message dialog centred on its owner window, with a beep.
// Kinds, buttons and result codes follow the form library the tool was designed with.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = QList<TMsgDlgBtn>;

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// With an owner: beeps, builds the dialog for the kind and buttons, places it centred on the
// owner's outer rectangle (frame and title bar included) with no adjustment to the screen,
// shows it modally (through tarvelo::app::DialogRunner) and returns the chosen button's result.
// Enter chooses "OK" or else "はい(&Y)"; Esc chooses "キャンセル" or else "いいえ(&N)" or else "OK",
// and mrCancel when none of them is there. Without an owner the dialog is centred on the screen.
int MessageDlg(QWidget* ownerForm, const QString& aMessage, TMsgDlgType dlgType,
               const TMsgDlgButtons& buttons);

// Where a dialog of that outer size stands when centred on the owner's outer rectangle:
// each halving truncates toward zero, so a dialog larger than its owner is placed as the
// original tool placed it.
QPoint CentredDialogPos(const QRect& ownerFrame, const QSize& dialogFrame);
