#pragma once
// 「外部リンクの設定」: how web links are checked. The proxy (none, the system's, or one address
// with the hosts that go straight) and whether web links are checked at all. OK takes the values
// only when they can be used; otherwise the dialog stays open and says why, in its own line.

#include "job/WebSettings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarvelo::app {

class WebSettingsDialog : public QDialog {
    Q_OBJECT
public:
    WebSettingsDialog(QWidget* owner, const WebSettings& settings);

    // What the dialog holds now (after OK: what was accepted).
    WebSettings settings() const;
    // Why OK was refused last, or empty.
    QString problem() const;

    void accept() override;

    // Object names, for tests and accessibility.
    static constexpr const char* kNone = "proxyNone";
    static constexpr const char* kSystem = "proxySystem";
    static constexpr const char* kAddressMode = "proxyAddressMode";
    static constexpr const char* kAddress = "proxyAddress";
    static constexpr const char* kBypass = "proxyBypass";
    static constexpr const char* kSkipWeb = "skipWeb";
    static constexpr const char* kProblem = "problem";

private:
    void UpdateEnabled();

    QRadioButton* none_;
    QRadioButton* system_;
    QRadioButton* addressMode_;
    QLineEdit* address_;
    QLineEdit* bypass_;
    QCheckBox* skipWeb_;
    QLabel* problem_;
};

} // namespace tarvelo::app
