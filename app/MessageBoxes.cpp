/*
 * Puts together a modal question or notice from a kind and a set of buttons, and returns the
 * result the dialog ended with. The kind decides caption and icon; the set of buttons decides the
 * row, the default button and what Escape answers. With an owner the dialog also beeps and is
 * centred on the owner's window; without one it does neither.
 */
#include "MessageBoxes.h"

#include "DialogRunner.h"
#include "ErrorBox.h"
#include "MessageDialog.h"

#include <QApplication>
#include <QWidget>

namespace tarvelo::app {

namespace {

QString Caption(MessageKind type)
{
    switch (type) {
    case MessageKind::Warning:
        return QStringLiteral("警告");
    case MessageKind::Error:
        return QStringLiteral("エラー");
    case MessageKind::Information:
        return QStringLiteral("情報");
    case MessageKind::Confirmation:
        return QStringLiteral("確認");
    case MessageKind::Custom:
        break;
    }
    // Custom has no caption of its own and takes the application's title.
    return ApplicationTitle();
}

QStyle::StandardPixmap Icon(MessageKind type)
{
    switch (type) {
    case MessageKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageKind::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MessageKind::Custom:
        break;
    }
    return QStyle::SP_CustomBase;
}

// Each button has its own result, which ShowMessageBox also uses to find a button's place in the
// row.
DialogButton Button(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes:
        return {QStringLiteral("はい(&Y)"), DialogResult::Yes};
    case MessageButton::No:
        return {QStringLiteral("いいえ(&N)"), DialogResult::No};
    case MessageButton::Ok:
        return {QStringLiteral("OK"), DialogResult::Ok};
    case MessageButton::Cancel:
        break;
    }
    return {QStringLiteral("キャンセル"), DialogResult::Cancel};
}

} // namespace

// Over an owner at left 100 and 550 wide, a dialog 300 wide goes to 100 + 250 / 2 = 225. A dialog
// one pixel wider than its owner gives -1 / 2 = 0, so their left edges meet.
QPoint CentredDialogPos(const QRect& ownerFrame, const QSize& dialogFrame)
{
    // C++ integer division truncates toward zero, as the halving must.
    return {ownerFrame.left() + (ownerFrame.width() - dialogFrame.width()) / 2,
            ownerFrame.top() + (ownerFrame.height() - dialogFrame.height()) / 2};
}

DialogResult ShowMessageBox(QWidget* owner, const QString& text, MessageKind kind,
                            const QList<MessageButton>& buttons)
{
    // The buttons stand in the kinds' own order, whatever order the caller listed them in.
    QList<DialogButton> row;
    // Asking contains() for each kind also means that a button listed twice appears once.
    for (MessageButton kind :
         {MessageButton::Yes, MessageButton::No, MessageButton::Ok, MessageButton::Cancel})
        if (buttons.contains(kind))
            row.append(Button(kind));
    const auto indexOf = [&](MessageButton kind) {
        for (qsizetype i = 0; i < row.size(); ++i)
            if (row[i].result == Button(kind).result)
                return int(i);
        return -1;
    };
    // OK is preferred to Yes as the default. With neither, as for No and Cancel, the index is -1
    // and names no button.
    const int defaultIndex
        = buttons.contains(MessageButton::Ok) ? indexOf(MessageButton::Ok) : indexOf(MessageButton::Yes);
    // Escape takes the least committing answer on offer: Cancel, then No, then OK. A box with Yes
    // alone still gives Cancel, so Escape never counts as agreement.
    const DialogResult escapeResult = buttons.contains(MessageButton::Cancel) ? DialogResult::Cancel
        : buttons.contains(MessageButton::No)                                 ? DialogResult::No
        : buttons.contains(MessageButton::Ok)                                 ? DialogResult::Ok
                                                                              : DialogResult::Cancel;

    if (owner)
        QApplication::beep();
    MessageDialog dialog(owner, Caption(kind), Icon(kind), text, row, defaultIndex, escapeResult);
    // The owner may be a control inside a window, so the centring uses its top-level window.
    if (owner)
        dialog.move(CentredDialogPos(owner->window()->frameGeometry(), dialog.frameGeometry().size()));
    return DialogResult(DialogRunner::Exec(dialog));
}

// Without a Cancel button Escape gives No, so dismissing the question that way returns false; Yes
// is the default button.
bool AskYesNo(QWidget* owner, const QString& question)
{
    return ShowMessageBox(owner, question, MessageKind::Confirmation, {MessageButton::Yes, MessageButton::No})
        == DialogResult::Yes;
}

} // namespace tarvelo::app
