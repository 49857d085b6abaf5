// 「外部リンクの設定」: the dialog shows the settings it is given, hands back what was chosen, and
// refuses an address it cannot use (a password in it, no port) in words, staying open.

#include "WebSettingsDialog.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace tarvelo::test {
namespace {

using namespace tarvelo::app;
using namespace Qt::Literals::StringLiterals;

template <typename T> T* Part(const WebSettingsDialog& dialog, const char* name)
{
    T* part = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
}

WebSettings Address(const QString& address, const QString& bypass)
{
    WebSettings settings;
    settings.proxy = ProxyChoice{ProxyChoice::Mode::Address, address, bypass};
    return settings;
}

TEST(WebSettingsDialogTest, ShowsTheSettingsAndHandsBackWhatWasChosen)
{
    WebSettings skipping;
    skipping.checkWeb = false;
    skipping.proxy.mode = ProxyChoice::Mode::System;
    struct Row {
        const char* name;
        WebSettings given;
        const char* checkedMode;
    };
    const Row rows[] = {
        {"the defaults", WebSettings(), WebSettingsDialog::kNone},
        {"system, web links left out", skipping, WebSettingsDialog::kSystem},
        {"an address", Address(u"http://proxy:8080"_s, u"intra"_s), WebSettingsDialog::kAddressMode},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WebSettingsDialog dialog(nullptr, row.given);
        EXPECT_EQ(dialog.windowTitle(), u"外部リンクの設定"_s);
        EXPECT_TRUE(Part<QRadioButton>(dialog, row.checkedMode)->isChecked());
        EXPECT_EQ(Part<QCheckBox>(dialog, WebSettingsDialog::kSkipWeb)->isChecked(), !row.given.checkWeb);
        // The address and its exceptions only with their mode.
        const bool address = row.given.proxy.mode == ProxyChoice::Mode::Address;
        EXPECT_EQ(Part<QLineEdit>(dialog, WebSettingsDialog::kAddress)->isEnabled(), address);
        EXPECT_EQ(Part<QLineEdit>(dialog, WebSettingsDialog::kBypass)->isEnabled(), address);
        EXPECT_EQ(dialog.settings(), row.given);
    }

    WebSettingsDialog dialog(nullptr, WebSettings());
    Part<QRadioButton>(dialog, WebSettingsDialog::kAddressMode)->setChecked(true);
    EXPECT_TRUE(Part<QLineEdit>(dialog, WebSettingsDialog::kAddress)->isEnabled());
    Part<QLineEdit>(dialog, WebSettingsDialog::kAddress)->setText(u" http://proxy.city.example:8080 "_s);
    Part<QLineEdit>(dialog, WebSettingsDialog::kBypass)->setText(u"intra.city.example; 127.0.0.1"_s);
    Part<QCheckBox>(dialog, WebSettingsDialog::kSkipWeb)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    WebSettings expected = Address(u"http://proxy.city.example:8080"_s, u"intra.city.example; 127.0.0.1"_s);
    expected.checkWeb = false;
    EXPECT_EQ(dialog.settings(), expected);
}

TEST(WebSettingsDialogTest, RefusesWhatCannotBeUsedAndStaysOpen)
{
    struct Row {
        const char* name;
        QString address;
        QString bypass;
        QString problemHolds;
    };
    const Row rows[] = {
        {"a password", u"http://clerk:secret@proxy:8080"_s, u""_s, u"ユーザー名やパスワードは書けません"_s},
        {"no port", u"http://proxy"_s, u""_s, u"http://ホスト名:ポート番号"_s},
        {"no address at all", u""_s, u""_s, u"プロキシのアドレスを入力してください"_s},
        {"a bypass entry no host holds", u"http://proxy:8080"_s, u"intra/x"_s, u"プロキシを使わないホスト"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WebSettingsDialog dialog(nullptr, Address(row.address, row.bypass));
        dialog.setResult(QDialog::Rejected);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.problem().contains(row.problemHolds)) << dialog.problem().toStdString();
        // Put right, it is taken.
        Part<QLineEdit>(dialog, WebSettingsDialog::kAddress)->setText(u"http://proxy:8080"_s);
        Part<QLineEdit>(dialog, WebSettingsDialog::kBypass)->setText(u"intra"_s);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.problem().isEmpty());
    }
}

} // namespace
} // namespace tarvelo::test
