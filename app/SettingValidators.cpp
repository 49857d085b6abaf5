/*
 * Checks typed settings against the job's own rules, after folding full-width characters to ASCII.
 * MakeSettingValidator picks the settings that get a validator, TypedSettingValidator rewrites and
 * judges the input, and SettingAdvice gives the matching hint text.
 */
#include "SettingValidators.h"

#include "job/SettingRules.h"

namespace tarvelo::app {

namespace {

// Full-width forms sit at a fixed distance from their ASCII ones (U+FF01 is '!').
constexpr char16_t kFullWidthOffset = 0xFF01 - u'!';

bool IsFoldedFullWidth(char16_t c)
{
    return c == 0xFF03                   // '#'
        || (c >= 0xFF10 && c <= 0xFF19)  // '0'-'9'
        || (c >= 0xFF21 && c <= 0xFF3A)  // 'A'-'Z'
        || (c >= 0xFF41 && c <= 0xFF5A); // 'a'-'z'
}

} // namespace

// U+FF21 less the offset 0xFEE0 is 0x41, 'A'. Characters outside the folded set, such as a
// full-width minus sign, stay as typed.
QString AsciiFromFullWidth(QString text)
{
    for (QChar& c : text)
        if (IsFoldedFullWidth(c.unicode()))
            c = QChar(char16_t(c.unicode() - kFullWidthOffset));
    return text;
}

TypedSettingValidator::TypedSettingValidator(Setting setting, QObject* parent)
    : QValidator(parent)
    , setting_(setting)
{
}

QValidator::State TypedSettingValidator::validate(QString& input, int&) const
{
    // One character for one, so the cursor stays where it was.
    input = AsciiFromFullWidth(input);
    // Input that fails is Intermediate rather than Invalid, because Qt's line edit refuses Invalid
    // keystrokes and a value could then not be typed through its unfinished steps.
    return SettingAccepts(setting_, input) ? Acceptable : Intermediate;
}

QValidator* MakeSettingValidator(Setting setting, QObject* parent)
{
    if (RangeOfSetting(setting) || setting == Setting::RuleColor)
        return new TypedSettingValidator(setting, parent);
    return nullptr;
}

QString SettingAdvice(Setting setting)
{
    if (const std::optional<SettingRange> range = RangeOfSetting(setting))
        return QStringLiteral("%1～%2 の整数を入力してください").arg(range->minimum).arg(range->maximum);
    if (setting == Setting::RuleColor)
        return QStringLiteral("#RRGGBB か色の名前を入力してください");
    return QString();
}

} // namespace tarvelo::app
