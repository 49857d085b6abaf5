/*
 * Builds the controls from the settings it is given and reads new settings back out of them; no
 * copy is kept beside the controls. The constructor fills them in, and each later change of mode
 * passes through UpdateEnabled. OK leads to accept, which judges what settings() returns and
 * either shows a problem and leaves the dialog open or ends it through QDialog::accept. Cancel
 * ends it without any check, so settings() is worth reading only after an accepted run.
 */
#include "WebSettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvelo::app {

WebSettingsDialog::WebSettingsDialog(QWidget* owner, const WebSettings& settings) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("外部リンクの設定"));

    none_ = new QRadioButton(QStringLiteral("プロキシを使わない(&N)"), this);
    system_ = new QRadioButton(QStringLiteral("システムのプロキシ設定を使う（インターネット オプション）(&S)"), this);
    addressMode_ = new QRadioButton(QStringLiteral("次のプロキシを使う(&P)："), this);
    none_->setObjectName(QLatin1String(kNone));
    system_->setObjectName(QLatin1String(kSystem));
    addressMode_->setObjectName(QLatin1String(kAddressMode));
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* button : {none_, system_, addressMode_})
        modes->addButton(button);

    // Filled in whatever the mode, so an address handed in with another mode shows greyed and
    // comes into use again when its button is chosen.
    address_ = new QLineEdit(settings.proxy.address, this);
    address_->setObjectName(QLatin1String(kAddress));
    address_->setPlaceholderText(QStringLiteral("http://proxy.example.jp:8080"));
    bypass_ = new QLineEdit(settings.proxy.bypass, this);
    bypass_->setObjectName(QLatin1String(kBypass));
    bypass_->setPlaceholderText(QStringLiteral("intra.example.jp; 127.0.0.1"));
    // Made without a parent: addLayout below hands it to the dialog's layout. Each row's label
    // becomes the buddy of its field, which is what makes the & shortcuts reach the fields.
    auto* addressForm = new QFormLayout;
    addressForm->addRow(QStringLiteral("アドレス(&A)："), address_);
    addressForm->addRow(QStringLiteral("プロキシを使わないホスト(&B)："), bypass_);
    addressForm->setContentsMargins(24, 0, 0, 0);

    skipWeb_ = new QCheckBox(QStringLiteral("外部リンクを確認しない（インターネットに接続できないパソコン向け）(&K)"), this);
    skipWeb_->setObjectName(QLatin1String(kSkipWeb));
    // The box says the opposite of checkWeb; settings() turns it round again.
    skipWeb_->setChecked(!settings.checkWeb);

    problem_ = new QLabel(this);
    problem_->setObjectName(QLatin1String(kProblem));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #c00000"));
    // Hidden explicitly, so that showing the dialog does not show it too; problem() relies on this
    // state.
    problem_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &WebSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &WebSettingsDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(none_);
    layout->addWidget(system_);
    layout->addWidget(addressMode_);
    layout->addLayout(addressForm);
    layout->addSpacing(8);
    layout->addWidget(skipWeb_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    switch (settings.proxy.mode) {
    case ProxyChoice::Mode::None:
        none_->setChecked(true);
        break;
    case ProxyChoice::Mode::System:
        system_->setChecked(true);
        break;
    case ProxyChoice::Mode::Address:
        addressMode_->setChecked(true);
        break;
    }
    // Connected after the first button is checked, so the call below sets the fields' first state.
    // A change of mode toggles two buttons and may run UpdateEnabled twice, which does no harm.
    connect(modes, &QButtonGroup::buttonToggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

// The address belongs to its mode; the bypass list is kept whatever the mode (it is written back
// as it is), but only an address uses it.
void WebSettingsDialog::UpdateEnabled()
{
    const bool address = addressMode_->isChecked();
    address_->setEnabled(address);
    bypass_->setEnabled(address);
}

WebSettings WebSettingsDialog::settings() const
{
    WebSettings settings;
    // With neither button checked the mode stays as a new WebSettings has it.
    if (system_->isChecked())
        settings.proxy.mode = ProxyChoice::Mode::System;
    else if (addressMode_->isChecked())
        settings.proxy.mode = ProxyChoice::Mode::Address;
    // Outside the address mode the typed text is left out: an address typed before switching to
    // the system's proxy does not reach the result.
    if (settings.proxy.mode == ProxyChoice::Mode::Address)
        settings.proxy.address = address_->text().trimmed();
    settings.proxy.bypass = bypass_->text().trimmed();
    settings.checkWeb = !skipWeb_->isChecked();
    return settings;
}

QString WebSettingsDialog::problem() const
{
    // Asks isHidden, not isVisible, so the answer does not depend on the dialog itself being on
    // the screen.
    return problem_->isHidden() ? QString() : problem_->text();
}

void WebSettingsDialog::accept()
{
    const WebSettings chosen = settings();
    // An empty address is no address: it is asked for rather than taken as "no proxy".
    const std::optional<QString> problem = chosen.proxy.mode == ProxyChoice::Mode::Address
            && chosen.proxy.address.isEmpty()
        ? QStringLiteral("プロキシのアドレスを入力してください（例：http://proxy.example.jp:8080）")
        : chosen.Problem();
    if (problem) {
        problem_->setText(*problem);
        problem_->show();
        (chosen.proxy.mode == ProxyChoice::Mode::Address && !ProxyBypassProblem(chosen.proxy.bypass) ? address_
                                                                                                         : bypass_)
            ->setFocus();
        return;
    }
    // Cleared before closing, so problem() is empty after an accepted OK even if an earlier one
    // was refused.
    problem_->clear();
    problem_->hide();
    QDialog::accept();
}

} // namespace tarvelo::app
