#pragma once
// What the number and colour boxes do with what is typed, and what they say about it.
//
// Nothing typed is refused or cut: a box keeps "10000", "1.5" or "#GGGGGG" as the clerk typed it
// and shows that its setting's rule (job/SettingRules.h) refuses it (SettingsPanel draws the
// frame and sets the tool tip), so that a value is never changed behind the clerk's back. The
// one change made while typing is that full-width digits, Latin letters and '#' (what a Japanese
// input method gives while it is on) become their ASCII forms: "１２３" is 123 to anyone who reads
// it. The search string and the folder names take any text and get no validator: a full-width
// name is a different folder.

#include "job/Settings.h"

#include <QString>
#include <QValidator>

namespace tarvelo::app {

// Full-width digits (U+FF10-FF19), Latin letters (U+FF21-FF3A, U+FF41-FF5A) and '#' (U+FF03) as
// their ASCII forms; every other character as it is. The length stays the same.
QString AsciiFromFullWidth(QString text);

// Takes full-width forms as ASCII and lets everything else through: Acceptable when the
// setting's rule takes the text, otherwise Intermediate (never Invalid, which would make the box
// drop the keystroke).
class TypedSettingValidator : public QValidator {
public:
    explicit TypedSettingValidator(Setting setting, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    Setting setting_;
};

// The validator for a setting's box; null for the free-text settings (search string, folders).
QValidator* MakeSettingValidator(Setting setting, QObject* parent);

// What a box whose text its rule refuses asks for, as its tool tip and in the message of a
// refused drop: 「1～9999 の整数を入力してください」, 「#RRGGBB か色の名前を入力してください」;
// empty for the free-text settings.
QString SettingAdvice(Setting setting);

} // namespace tarvelo::app
