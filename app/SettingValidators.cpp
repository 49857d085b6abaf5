#include "SettingValidators.h"

#include "job/SettingRules.h"

#include <QRegularExpression>

namespace tarvelo::app {

WholeNumberValidator::WholeNumberValidator(Setting setting, QObject* parent)
    : QValidator(parent)
    , setting_(setting)
    , maximum_(RangeOfSetting(setting).value().maximum)
{
}

QValidator::State WholeNumberValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Intermediate;
    if (input.size() > QString::number(maximum_).size())
        return Invalid;
    for (const QChar c : input)
        if (c < u'0' || c > u'9')
            return Invalid;
    if (input.toInt() > maximum_)
        return Invalid;
    return SettingAccepts(setting_, input) ? Acceptable : Intermediate;
}

QValidator::State ColorValidator::validate(QString& input, int&) const
{
    static const QRegularExpression hexPrefix(QStringLiteral("^#[0-9A-Fa-f]{0,6}$"));
    if (SettingAccepts(Setting::RuleColor, input))
        return Acceptable;
    if (input.isEmpty())
        return Intermediate;
    if (input.startsWith(u'#'))
        return hexPrefix.match(input).hasMatch() ? Intermediate : Invalid;
    // The names are ASCII: a letter beyond it begins none of them (whatever it folds to).
    for (const QChar c : input)
        if (c.unicode() >= 0x80)
            return Invalid;
    for (const QStringView name : ColorNames())
        if (name.startsWith(input, Qt::CaseInsensitive))
            return Intermediate;
    return Invalid;
}

QValidator* MakeSettingValidator(Setting setting, QObject* parent)
{
    if (RangeOfSetting(setting))
        return new WholeNumberValidator(setting, parent);
    if (setting == Setting::RuleColor)
        return new ColorValidator(parent);
    return nullptr;
}

} // namespace tarvelo::app
