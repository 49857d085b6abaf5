#pragma once
// The groups of checks, each with one switch kept in the settings file's section [checks] (which
// older versions pass over):
//
//   [checks]
//   references=1        1 (or no such key, or no value): the group's checks run; 0: they do not
//
// One table names the groups: the key in the settings file, the check box of the window's 「設定」
// menu and the line of the command's --help; the reading, the saving, the menu and the help are
// all made from it. A job asks the host's SettingsView whether a group is on.

#include "files/IniFile.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace tarvelo {

enum class CheckGroup {
    References,    // every reference a reader's browser meets
    Privacy,       // what must not be published
    Accessibility, // what a program can check of accessibility
};
inline constexpr int kCheckGroupCount = 3;

struct CheckGroupDefinition {
    CheckGroup group;
    const char* key;       // under [checks]
    const char16_t* label; // the check box in the 「設定」 menu, and the group's name in messages
    char accelerator;      // the check box's underlined letter
    const char* help;      // what the group checks, for --help
};

// In the order of the menu and the help.
const std::array<CheckGroupDefinition, kCheckGroupCount>& CheckGroupDefinitions();
const CheckGroupDefinition& DefinitionOf(CheckGroup group);

inline constexpr char kCheckGroupSection[] = "checks";

// The switches as a settings file holds them: every group on unless its key says 0.
class CheckGroups {
public:
    // Each key read as written; a value other than 0 or 1 is kept for Problem to name (the group
    // stays on meanwhile).
    static CheckGroups FromIni(const IniFile& ini);

    bool on(CheckGroup group) const { return on_[std::size_t(group)]; }
    // Sets the switch; a value the file held that could not be read is forgotten.
    void set(CheckGroup group, bool on);
    // Every group's key, for a save that writes them with the other settings in one step.
    QList<IniEntry> Entries() const;
    // Why the switches cannot be used (a value other than 0 or 1), in the user's words.
    std::optional<QString> Problem() const;

    bool operator==(const CheckGroups&) const = default;

private:
    std::array<bool, kCheckGroupCount> on_{true, true, true};
    std::array<QString, kCheckGroupCount> unreadable_; // as written, where it was neither 0 nor 1
};

} // namespace tarvelo
