#pragma once
// The eight settings: texts held by the window's edit boxes (or, headless, by a settings file)
// and read by the jobs at the moment of use.

#include <QString>
#include <array>

namespace tarvelo {

class IniFile;

enum class Setting {
    RuleWidth,
    RuleLength,
    RuleThickness, // the rule line's size attribute
    RuleColor,
    RuleSearch, // the text that marks a rule line
    CellSpacing,
    BudgetFolder,
    SettlementFolder,
};
inline constexpr int SettingCount = 8;

struct SettingDefinition {
    Setting setting;
    const char* section;
    const char* key;
    const char16_t* defaultValue; // used when the settings file lacks the key
    // The label of the setting's box in the window, by which every message names the setting.
    const char16_t* label;
};

// In the order in which the settings are loaded and saved.
const std::array<SettingDefinition, SettingCount>& SettingDefinitions();

// The value a setting has when the settings file lacks it.
QString DefaultSettingText(Setting setting);
// The label of the setting's box: "幅", "セル幅", "予算書フォルダ名", ...
QString SettingLabel(Setting setting);

// Fixed values, as the headless command and the tests hold them.
class SettingsValues {
public:
    static SettingsValues Defaults();
    // Each key read with its default; nothing is written.
    static SettingsValues FromIni(const IniFile& ini);

    const QString& text(Setting s) const { return values_[std::size_t(s)]; }
    void set(Setting s, const QString& value) { values_[std::size_t(s)] = value; }

private:
    std::array<QString, SettingCount> values_;
};

} // namespace tarvelo
