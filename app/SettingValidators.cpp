#include "SettingValidators.h"

#include <QColor>
#include <QRegularExpression>

namespace tarvelo::app {

namespace {

struct NumberRange {
    int minimum;
    int maximum;
};

// Rule width (pixels), rule length (points), rule thickness and cell spacing (pixels).
std::optional<NumberRange> RangeOf(Setting setting)
{
    switch (setting) {
    case Setting::RuleWidth:
    case Setting::RuleLength:
        return NumberRange{1, 9999};
    case Setting::RuleThickness:
        return NumberRange{1, 99};
    case Setting::CellSpacing:
        return NumberRange{0, 99};
    default:
        return std::nullopt;
    }
}

// The colour names that browsers know (the same list as Qt's SVG names), lower case.
const QStringList& ColorNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const QString& name : QColor::colorNames())
            if (name != u"transparent")
                list.append(name.toLower());
        return list;
    }();
    return names;
}

} // namespace

WholeNumberValidator::WholeNumberValidator(int minimum, int maximum, QObject* parent)
    : QValidator(parent)
    , minimum_(minimum)
    , maximum_(maximum)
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
    const int value = input.toInt();
    if (value > maximum_)
        return Invalid;
    return value < minimum_ ? Intermediate : Acceptable;
}

QValidator::State ColorValidator::validate(QString& input, int&) const
{
    static const QRegularExpression hexPrefix(QStringLiteral("^#[0-9A-Fa-f]{0,6}$"));
    if (input.isEmpty())
        return Intermediate;
    if (input.startsWith(u'#')) {
        if (!hexPrefix.match(input).hasMatch())
            return Invalid;
        return input.size() == 7 ? Acceptable : Intermediate;
    }
    const QString lower = input.toLower();
    bool prefix = false;
    for (const QString& name : ColorNames()) {
        if (name == lower)
            return Acceptable;
        prefix = prefix || name.startsWith(lower);
    }
    return prefix ? Intermediate : Invalid;
}

QValidator* MakeSettingValidator(Setting setting, QObject* parent)
{
    if (const std::optional<NumberRange> range = RangeOf(setting))
        return new WholeNumberValidator(range->minimum, range->maximum, parent);
    if (setting == Setting::RuleColor)
        return new ColorValidator(parent);
    return nullptr;
}

QString SettingBoxName(Setting setting)
{
    switch (setting) {
    case Setting::RuleWidth:
        return QStringLiteral("幅");
    case Setting::RuleLength:
        return QStringLiteral("長さ");
    case Setting::RuleThickness:
        return QStringLiteral("太さ");
    case Setting::RuleColor:
        return QStringLiteral("色");
    case Setting::RuleSearch:
        return QStringLiteral("検索文字列");
    case Setting::CellSpacing:
        return QStringLiteral("セル幅");
    case Setting::BudgetFolder:
        return QStringLiteral("予算書フォルダ名");
    case Setting::SettlementFolder:
        break;
    }
    return QStringLiteral("決算書フォルダ名");
}

std::optional<QString> SettingValueProblem(Setting setting, const QString& text)
{
    QString input = text;
    int pos = 0;
    const QString head = QStringLiteral("「%1」の値 '%2' は使えません").arg(SettingBoxName(setting), text);
    if (const std::optional<NumberRange> range = RangeOf(setting)) {
        if (WholeNumberValidator(range->minimum, range->maximum).validate(input, pos)
            == QValidator::Acceptable)
            return std::nullopt;
        return head + QStringLiteral("（%1～%2 の整数）").arg(range->minimum).arg(range->maximum);
    }
    if (setting == Setting::RuleColor) {
        if (ColorValidator().validate(input, pos) == QValidator::Acceptable)
            return std::nullopt;
        return head + QStringLiteral("（#RRGGBB か色の名前）");
    }
    return std::nullopt;
}

} // namespace tarvelo::app
