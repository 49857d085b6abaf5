/*
 * Holds one table of settings with their ini section, key and default text, from which both the
 * built-in values and those of an ini file are filled. A setting without a row would be set by
 * neither.
 */
#include "format/Settings.h"

#include "common/IniFile.h"

namespace tarvelo {

const std::array<SettingSpec, SettingCount>& SettingTable()
{
    // Built once, at the first call. Too many rows do not compile, but a missing one does and
    // leaves an empty entry at the end.
    static const std::array<SettingSpec, SettingCount> table{{
        {Setting::Width, "line", "width", u"1748"},
        {Setting::Length, "line", "length", u"525"},
        {Setting::Size, "line", "size", u"1"},
        {Setting::Color, "line", "color", u"#A0A0A0"},
        {Setting::Search, "line", "search", u"<hr"},
        {Setting::Space, "space", "spacing", u"5"},
        {Setting::Yosan, "dir", "yosan", u"yosan"},
        {Setting::Kessan, "dir", "kessan", u"kessan"},
    }};
    return table;
}

SettingsValues SettingsValues::Defaults()
{
    SettingsValues v;
    for (const SettingSpec& spec : SettingTable())
        v.set(spec.setting, QString::fromUtf16(spec.defaultValue));
    return v;
}

SettingsValues SettingsValues::FromIni(const IniFile& ini)
{
    SettingsValues v;
    // Each lookup carries its row's default along: "width" in "line" is asked for with "1748".
    for (const SettingSpec& spec : SettingTable())
        v.set(spec.setting,
              ini.ReadString(QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                             QString::fromUtf16(spec.defaultValue)));
    return v;
}

} // namespace tarvelo
