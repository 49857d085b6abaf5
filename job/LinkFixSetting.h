#pragma once
// The switch that has links fixed as documents are rewritten (see LinkFix.h). It is kept in
// "set.ini" apart from the eight texts, in a section of its own that older versions pass over:
//     [links]
//     fix=1
// "1" turns it on; anything else, or no such key, leaves it off.

#include "files/IniFile.h"

namespace tarvelo {

inline constexpr char kLinkFixSection[] = "links";
inline constexpr char kLinkFixKey[] = "fix";

// Whether the settings file turns link fixing on.
bool LinkFixFromIni(const IniFile& ini);
// The entry that stores the switch, for a save that writes it with the other settings.
IniEntry LinkFixEntry(bool on);

} // namespace tarvelo
