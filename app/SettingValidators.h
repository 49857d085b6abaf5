#pragma once
// What the settings boxes accept while the user types, and the message that names a box when a
// job meets a value that will not do (one loaded from "set.ini", or one half typed).
//
// The four number boxes take whole numbers only, in a range that makes sense for each; the
// colour box takes "#RRGGBB" or a colour name that browsers know. A value set from outside (a
// loaded one) is taken as it stands, so "set.ini" keeps whatever it held.

#include "job/Settings.h"

#include <QString>
#include <QValidator>
#include <optional>

namespace tarvelo::app {

// Digits only, at most as many as `maximum` has; a number below `minimum` or an empty text is
// still being typed (Intermediate), one above `maximum` cannot be typed (Invalid).
class WholeNumberValidator : public QValidator {
public:
    WholeNumberValidator(int minimum, int maximum, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

private:
    int minimum_;
    int maximum_;
};

// "#" and six hexadecimal digits, or a colour name (any case). Any beginning of one of them is
// Intermediate.
class ColorValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The validator for a setting's box; null for the free-text settings (search string, folders).
QValidator* MakeSettingValidator(Setting setting, QObject* parent);

// The box's name as the window shows it, "幅", "セル幅", ...
QString SettingBoxName(Setting setting);

// Why the value will not do, naming the box ("「幅」の値 'abc' は使えません（1～9999 の整数）"), or
// nothing when it is fine or the setting is free text.
std::optional<QString> SettingValueProblem(Setting setting, const QString& text);

} // namespace tarvelo::app
