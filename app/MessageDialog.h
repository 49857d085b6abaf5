#pragma once
// A small modal message box of our own: caption, standard icon, plain text and a row of buttons,
// each with the result code it returns. It has a fixed frame and knows its final size before it
// is shown, so a caller can place it exactly.

#include "MessageBoxes.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStyle>

class QLabel;
class QPushButton;

namespace tarvelo::app {

struct DialogButton {
    QString text;        // may hold a "&" mnemonic, as "はい(&Y)"
    DialogResult result; // what the dialog returns when this button is chosen
};

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    // defaultIndex: the button that Enter presses. escapeResult: what Esc or closing the box
    // by its frame returns. icon: a standard message icon, or SP_CustomBase for none.
    MessageDialog(QWidget* owner, const QString& caption, QStyle::StandardPixmap icon, const QString& text,
                  const QList<DialogButton>& buttons, int defaultIndex, DialogResult escapeResult);

    QString text() const;
    QStyle::StandardPixmap icon() const { return icon_; }
    const QList<QPushButton*>& buttons() const { return buttons_; }
    QPushButton* defaultButton() const;
    DialogResult escapeResult() const { return escapeResult_; }

    void reject() override;

private:
    QStyle::StandardPixmap icon_;
    QLabel* text_;
    QList<QPushButton*> buttons_;
    DialogResult escapeResult_;
};

} // namespace tarvelo::app
