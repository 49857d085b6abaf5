/*
 * Turns a message kind and a set of button kinds into a finished MessageDialog. Small lookup
 * functions supply the caption, icon and button texts; MessageDlg puts the buttons in order, works
 * out what Enter and Esc mean, places the box over its owner and hands it to DialogRunner, whose
 * result it returns.
 */
#include "MessageDlg.h"

#include "DialogRunner.h"
#include "ErrorBox.h"
#include "MessageDialog.h"

#include <QApplication>
#include <QWidget>

using tarvelo::app::DialogButton;
using tarvelo::app::MessageDialog;

namespace {

QString Caption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("警告");
    case mtError:
        return QStringLiteral("エラー");
    case mtInformation:
        return QStringLiteral("情報");
    case mtConfirmation:
        return QStringLiteral("確認");
    case mtCustom:
        break;
    }
    // A custom message has no caption of its own and takes the application's title.
    return tarvelo::app::ApplicationTitle();
}

QStyle::StandardPixmap Icon(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    return QStyle::SP_CustomBase;
}

DialogButton Button(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return {QStringLiteral("はい(&Y)"), mrYes};
    case mbNo:
        return {QStringLiteral("いいえ(&N)"), mrNo};
    case mbOK:
        return {QStringLiteral("OK"), mrOk};
    case mbCancel:
        break;
    }
    return {QStringLiteral("キャンセル"), mrCancel};
}

} // namespace

// For an owner at left 100 and 300 wide with a dialog 405 wide, -105 / 2 gives -52, so the dialog
// stands at 48; rounding down would give 47.
QPoint CentredDialogPos(const QRect& ownerFrame, const QSize& dialogFrame)
{
    // C++ integer division truncates toward zero, as the halving must.
    return {ownerFrame.left() + (ownerFrame.width() - dialogFrame.width()) / 2,
            ownerFrame.top() + (ownerFrame.height() - dialogFrame.height()) / 2};
}

int MessageDlg(QWidget* ownerForm, const QString& aMessage, TMsgDlgType dlgType,
               const TMsgDlgButtons& buttons)
{
    // The buttons stand in the kinds' own order, whatever order the caller listed them in.
    QList<DialogButton> row;
    // A caller's {mbCancel, mbYes} becomes はい then キャンセル, and a kind listed twice yields one
    // button.
    for (TMsgDlgBtn kind : {mbYes, mbNo, mbOK, mbCancel})
        if (buttons.contains(kind))
            row.append(Button(kind));
    const auto indexOf = [&](TMsgDlgBtn kind) {
        for (qsizetype i = 0; i < row.size(); ++i)
            if (row[i].result == Button(kind).result)
                return int(i);
        return -1;
    };
    // The index counts within row, whose order may differ from the caller's list. With neither OK
    // nor はい present it is -1, which matches no button, so the dialog gets no default.
    const int defaultIndex = buttons.contains(mbOK) ? indexOf(mbOK) : indexOf(mbYes);
    const int escapeResult = buttons.contains(mbCancel) ? mrCancel
        : buttons.contains(mbNo)                        ? mrNo
        : buttons.contains(mbOK)                        ? mrOk
                                                        : mrCancel;

    if (ownerForm)
        QApplication::beep();
    MessageDialog dialog(ownerForm, Caption(dlgType), Icon(dlgType), aMessage, row, defaultIndex,
                         escapeResult);
    // The owner may be a child widget, so the frame is taken from its top-level window.
    if (ownerForm)
        dialog.move(CentredDialogPos(ownerForm->window()->frameGeometry(), dialog.frameGeometry().size()));
    return tarvelo::app::DialogRunner::Exec(dialog);
}
