/*
 * Holds the table of check groups and turns their switches into settings entries and back.
 * FromIni, Entries and Problem all loop over that table, so a row added there is read, saved and
 * reported with the rest. Reading never fails: a value it cannot use is set aside, and Problem
 * words the complaint when asked.
 */
#include "job/CheckGroups.h"

namespace tarvelo {

const std::array<CheckGroupDefinition, kCheckGroupCount>& CheckGroupDefinitions()
{
    // Rows must stand in the order of the enum, since DefinitionOf uses the group's value as the
    // index: Privacy is 1 and finds the second row.
    static const std::array<CheckGroupDefinition, kCheckGroupCount> table{{
        {CheckGroup::References, "references", u"リンク・参照のチェック", 'R',
         "pictures, frames, stylesheets, every link and in-page anchor"},
        {CheckGroup::Privacy, "privacy", u"公開してはならない情報のチェック", 'P',
         "what must not be published: comments, tracked changes, hidden text"},
        {CheckGroup::Accessibility, "accessibility", u"アクセシビリティのチェック", 'A',
         "what a program can check of accessibility (JIS X 8341-3), as cautions"},
    }};
    return table;
}

const CheckGroupDefinition& DefinitionOf(CheckGroup group)
{
    return CheckGroupDefinitions()[std::size_t(group)];
}

CheckGroups CheckGroups::FromIni(const IniFile& ini)
{
    CheckGroups groups;
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions()) {
        // A missing key reads as "1", so a settings file without the section leaves the groups on.
        const QString value = ini.ReadString(QLatin1String(kCheckGroupSection), QLatin1String(definition.key),
                                             QStringLiteral("1"));
        const std::size_t at = std::size_t(definition.group);
        if (value == u"0")
            groups.on_[at] = false;
        else if (value != u"1" && !value.isEmpty()) // an empty value is taken as none, as in [web]
            groups.unreadable_[at] = value;
    }
    return groups;
}

void CheckGroups::set(CheckGroup group, bool on)
{
    // An explicit choice replaces whatever the file held, so Problem no longer reports this group.
    on_[std::size_t(group)] = on;
    unreadable_[std::size_t(group)].clear();
}

QList<IniEntry> CheckGroups::Entries() const
{
    QList<IniEntry> entries;
    // A group whose value could not be read is still on, so it is written as "1".
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions())
        entries.append({QLatin1String(kCheckGroupSection), QLatin1String(definition.key),
                        on(definition.group) ? QStringLiteral("1") : QStringLiteral("0")});
    return entries;
}

std::optional<QString> CheckGroups::Problem() const
{
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions()) {
        const QString& value = unreadable_[std::size_t(definition.group)];
        if (value.isEmpty())
            continue;
        // Only the first bad value in table order is told; the next shows once this one is
        // settled.
        return QStringLiteral("「%1」の設定 %2 の値 '%3' は使えません（チェックする：1、チェックしない：0）")
            .arg(QString::fromUtf16(definition.label), QLatin1String(definition.key), value);
    }
    return std::nullopt;
}

} // namespace tarvelo
