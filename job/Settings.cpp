/*
 * Keeps one table row per setting and derives everything else from it: the default text, the box
 * label, and whole value sets built from the defaults or from a settings file.
 */
#include "job/Settings.h"

#include "files/IniFile.h"

namespace tarvelo {

const std::array<SettingDefinition, SettingCount>& SettingDefinitions()
{
    // The rows must stand in the order of the Setting enumerators, because DefaultSettingText and
    // SettingLabel index by the enumerator's value: CellSpacing is 5 and has to find the sixth
    // row.
    static const std::array<SettingDefinition, SettingCount> table{{
        {Setting::RuleWidth, "line", "width", u"1748", u"幅"},
        {Setting::RuleLength, "line", "length", u"525", u"長さ"},
        {Setting::RuleThickness, "line", "size", u"1", u"太さ"},
        {Setting::RuleColor, "line", "color", u"#A0A0A0", u"色"},
        {Setting::RuleSearch, "line", "search", u"<hr", u"検索文字列"},
        {Setting::CellSpacing, "space", "spacing", u"5", u"セル幅"},
        {Setting::BudgetFolder, "dir", "yosan", u"yosan", u"予算書フォルダ名"},
        {Setting::SettlementFolder, "dir", "kessan", u"kessan", u"決算書フォルダ名"},
    }};
    return table;
}

QString DefaultSettingText(Setting setting)
{
    return QString::fromUtf16(SettingDefinitions()[std::size_t(setting)].defaultValue);
}

QString SettingLabel(Setting setting)
{
    return QString::fromUtf16(SettingDefinitions()[std::size_t(setting)].label);
}

SettingsValues SettingsValues::Defaults()
{
    SettingsValues v;
    for (const SettingDefinition& spec : SettingDefinitions())
        v.set(spec.setting, QString::fromUtf16(spec.defaultValue));
    return v;
}

SettingsValues SettingsValues::FromIni(const IniFile& ini)
{
    SettingsValues v;
    // Stores by spec.setting, so row order does not matter here. Texts are kept as read, with no
    // check of range or colour.
    for (const SettingDefinition& spec : SettingDefinitions())
        v.set(spec.setting,
              ini.ReadString(QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                             QString::fromUtf16(spec.defaultValue)));
    return v;
}

} // namespace tarvelo
