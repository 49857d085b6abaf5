/*
 * Converts the switch between a bool and its ini text, both ways under one key.
 */
#include "job/LinkFixSetting.h"

namespace tarvelo {

bool LinkFixFromIni(const IniFile& ini)
{
    // Compared as text, so "01" or "true" counts as off.
    return ini.ReadString(QLatin1String(kLinkFixSection), QLatin1String(kLinkFixKey), QString()) == u"1";
}

IniEntry LinkFixEntry(bool on)
{
    return {QLatin1String(kLinkFixSection), QLatin1String(kLinkFixKey),
            on ? QStringLiteral("1") : QStringLiteral("0")};
}

} // namespace tarvelo
