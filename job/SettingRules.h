#pragma once
// What each setting may hold: one rule per setting, asked by every job where it turns a setting
// into document text, and by the window's boxes while the user types.
//
// - The rule line's thickness, width and length are whole numbers in a range. A job reads them
//   with the strict conversion and writes the number it read, so any form that conversion takes
//   (" 12", "+12", "$C") is a whole number here; a text it cannot read keeps the conversion's
//   own message ("'12a' は整数ではありません").
// - The cell spacing is written into the document as it stands: decimal digits only, in its range.
// - The colour is written into a style attribute as it stands: "#RRGGBB" or a colour name that
//   browsers know, in any letter case.
// - The search string is only searched for, and the folder names only name folders to read:
//   neither reaches a document, so they take any text.
// A refused value ends the read phase with a message that names the box, so no setting can put
// markup (or a number the rules cannot use) into a document.

#include "job/Settings.h"
#include "text/Errors.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace tarvelo {

struct SettingRange {
    int minimum;
    int maximum;
};

// The range of a number setting (width and length 1-9999, thickness 1-99, cell spacing 0-99);
// nothing for the others.
std::optional<SettingRange> RangeOfSetting(Setting setting);

// The colour names the colour setting takes, in lower case and alphabetical order.
std::span<const QStringView> ColorNames();

// Whether the rule takes the text as it stands; a free-text setting takes any.
bool SettingAccepts(Setting setting, const QString& text);

// A value that its setting's rule refuses; the message names the box.
class SettingNotAccepted : public Exception {
    using Exception::Exception;
};

// The whole number of a rule-line setting (thickness, width, length). Throws NotAWholeNumber when
// the text is not a whole number, SettingNotAccepted when the number lies outside the range.
int RuleLineNumber(Setting setting, const QString& text);

// Throws SettingNotAccepted when the rule refuses the text.
void RequireSettingAccepts(Setting setting, const QString& text);

} // namespace tarvelo
