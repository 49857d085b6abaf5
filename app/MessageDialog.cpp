/*
 * Builds a modal box out of plain widgets: an optional icon beside a text label, with a centred
 * row of buttons below. Each button ends the dialog with its own result code through done(), and
 * reject() is overridden so that leaving by Esc or the frame gives the chosen escape result. The
 * layout is settled in the constructor, which gives the box its size before it is shown.
 */
#include "MessageDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo::app {

namespace {
// Text wider than this wraps, as the platform's message boxes do with a long message.
constexpr int kMaxTextWidth = 420;
} // namespace

MessageDialog::MessageDialog(QWidget* owner, const QString& caption, QStyle::StandardPixmap icon,
                             const QString& text, const QList<DialogButton>& buttons, int defaultIndex,
                             DialogResult escapeResult)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , icon_(icon)
    , escapeResult_(escapeResult)
{
    setWindowTitle(caption);
    setModal(true);

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(this);
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(extent, extent));
        iconLabel->setAlignment(Qt::AlignTop);
        body->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    text_ = new QLabel(this);
    // Messages carry paths and document text: never read them as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);
    text_->setFont(QApplication::font("QMessageBox"));
    // The hint is measured after the font and text are set. A text wider than 420 is wrapped and
    // pinned to that width; one of 420 or less keeps its natural width.
    if (text_->sizeHint().width() > kMaxTextWidth) {
        text_->setWordWrap(true);
        text_->setFixedWidth(kMaxTextWidth);
    }
    body->addWidget(text_, 1, Qt::AlignVCenter);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i].text, this);
        const int result = int(buttons[i].result);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        // With auto-default left on, a button that gains focus would become the default, and Enter
        // would no longer press the one at defaultIndex.
        button->setAutoDefault(false);
        if (i == defaultIndex) {
            button->setDefault(true);
            button->setFocus();
        }
        row->addWidget(button);
        buttons_.append(button);
    }
    row->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(16);
    outer->addLayout(body);
    outer->addLayout(row);
    adjustSize();
}

QString MessageDialog::text() const
{
    return text_->text();
}

QPushButton* MessageDialog::defaultButton() const
{
    // The result is null when defaultIndex matched no button, as with -1.
    for (QPushButton* button : buttons_)
        if (button->isDefault())
            return button;
    return nullptr;
}

void MessageDialog::reject()
{
    // QDialog's own reject() would end with QDialog::Rejected, whatever the buttons are.
    done(int(escapeResult_));
}

} // namespace tarvelo::app
