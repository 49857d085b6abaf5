#pragma once
// What the settings boxes accept while the user types, asked of the job's rule for each setting
// (job/SettingRules.h), so that a value the window takes is one every job takes.
//
// The four number boxes take digits only, no more than the range's top has; the colour box takes
// "#RRGGBB" or a colour name that browsers know. A value set from outside (a loaded one) is taken
// as it stands, so "set.ini" keeps whatever it held; a job that meets one its rule refuses names
// the box in red.

#include "job/Settings.h"

#include <QString>
#include <QValidator>

namespace tarvelo::app {

// Digits only, at most as many as the range's top has; a value the rule takes is Acceptable, one
// below the range or an empty text is still being typed (Intermediate), one above the range
// cannot be typed (Invalid).
class WholeNumberValidator : public QValidator {
public:
    explicit WholeNumberValidator(Setting setting, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    Setting setting_;
    int maximum_;
};

// What the colour rule takes, or any beginning of it (Intermediate).
class ColorValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The validator for a setting's box; null for the free-text settings (search string, folders).
QValidator* MakeSettingValidator(Setting setting, QObject* parent);

} // namespace tarvelo::app
