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

QPoint CentredDialogPos(const QRect& ownerFrame, const QSize& dialogFrame)
{
    // C++ integer division truncates toward zero, as the halving must.
    return {ownerFrame.left() + (ownerFrame.width() - dialogFrame.width()) / 2,
            ownerFrame.top() + (ownerFrame.height() - dialogFrame.height()) / 2};
}

int MessageDlg(QWidget* ownerForm, const QString& aMessage, TMsgDlgType dlgType,
               const TMsgDlgButtons& buttons)
{
    // Buttons always stand in the kind order, whatever order the caller listed them in.
    QList<DialogButton> row;
    int defaultIndex = -1;
    int escapeResult = mrCancel;
    for (TMsgDlgBtn kind : {mbYes, mbNo, mbOK, mbCancel}) {
        if (!buttons.contains(kind))
            continue;
        row.append(Button(kind));
    }
    const auto indexOf = [&](TMsgDlgBtn kind) {
        const int result = Button(kind).result;
        for (int i = 0; i < row.size(); ++i)
            if (row[i].result == result)
                return i;
        return -1;
    };
    defaultIndex = buttons.contains(mbOK) ? indexOf(mbOK) : indexOf(mbYes);
    if (buttons.contains(mbCancel))
        escapeResult = mrCancel;
    else if (buttons.contains(mbNo))
        escapeResult = mrNo;
    else if (buttons.contains(mbOK))
        escapeResult = mrOk;

    if (ownerForm)
        QApplication::beep();
    MessageDialog dialog(ownerForm, Caption(dlgType), Icon(dlgType), aMessage, row, defaultIndex,
                         escapeResult);
    if (ownerForm)
        dialog.move(CentredDialogPos(ownerForm->window()->frameGeometry(), dialog.frameGeometry().size()));
    return tarvelo::app::DialogRunner::Exec(dialog);
}
