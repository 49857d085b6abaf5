// The switches of the groups of checks: read from [checks] of set.ini (every group on without
// it), refused in the user's words when neither 0 nor 1, written back, and what a job sees of them.

#include "files/IniFile.h"
#include "job/CheckGroups.h"
#include "job/SettingsView.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tarvelo;
using namespace tarvelo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

CheckGroups FromIniText(const QByteArray& text)
{
    TempDir dir;
    IniFile ini(dir.write(u"set.ini"_s, text));
    EXPECT_FALSE(ini.Load().has_value());
    return CheckGroups::FromIni(ini);
}

TEST(CheckGroupsTest, ReadFromTheChecksSectionAndRefusedInWords)
{
    struct Row {
        const char* name;
        QByteArray ini;
        bool references, privacy, accessibility;
        const char16_t* problem; // nullptr: usable
    };
    const Row rows[] = {
        {"an older file without the section: all on", "[line]\r\nwidth=1\r\n[web]\r\ncheck_web=1\r\n", true,
         true, true, nullptr},
        {"one group off", "[checks]\r\nprivacy=0\r\n", true, false, true, nullptr},
        {"all written, any case of the key", "[Checks]\r\nREFERENCES=0\r\nprivacy=1\r\naccessibility=0\r\n",
         false, true, false, nullptr},
        {"an empty value is as none", "[checks]\r\nreferences=\r\n", true, true, true, nullptr},
        {"neither 0 nor 1", "[checks]\r\naccessibility=0\r\nprivacy=yes\r\n", true, true, false,
         u"「公開してはならない情報のチェック」の設定 privacy の値 'yes' "
         u"は使えません（チェックする：1、チェックしない：0）"},
        {"a number of its own", "[checks]\r\nreferences=2\r\n", true, true, true,
         u"「リンク・参照のチェック」の設定 references の値 '2' "
         u"は使えません（チェックする：1、チェックしない：0）"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CheckGroups groups = FromIniText(row.ini);
        EXPECT_EQ(groups.on(CheckGroup::References), row.references);
        EXPECT_EQ(groups.on(CheckGroup::Privacy), row.privacy);
        EXPECT_EQ(groups.on(CheckGroup::Accessibility), row.accessibility);
        EXPECT_EQ(groups.Problem(),
                  row.problem ? std::optional(QString::fromUtf16(row.problem)) : std::nullopt);
    }
}

// Written with the other settings, the switches read back as they were; a value that could not be
// read is forgotten once its group is set, and the file's other sections stay.
TEST(CheckGroupsTest, WrittenAsTheyAreReadBack)
{
    TempDir dir;
    const QString file = dir.write(u"set.ini"_s, "[line]\r\nwidth=900\r\n[checks]\r\nreferences=maybe\r\n");
    CheckGroups groups = CheckGroups::FromIni(IniFile(file));
    ASSERT_TRUE(groups.Problem().has_value());
    groups.set(CheckGroup::References, false);
    groups.set(CheckGroup::Accessibility, false);
    EXPECT_FALSE(groups.Problem().has_value());
    IniFile(file).WriteStrings(groups.Entries());

    EXPECT_EQ(dir.read(u"set.ini"_s),
              "[line]\r\nwidth=900\r\n[checks]\r\nreferences=0\r\nprivacy=1\r\naccessibility=0\r\n");
    EXPECT_EQ(CheckGroups::FromIni(IniFile(file)), groups);
}

// A job asks the host's settings whether a group is on; the switches change only as a whole, and
// setAll (the eight boxes) leaves them.
TEST(CheckGroupsTest, AJobSeesTheSwitchesThroughTheSettingsView)
{
    SettingsView view;
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions())
        EXPECT_TRUE(view.CheckGroupOn(definition.group)) << definition.key;

    CheckGroups groups;
    groups.set(CheckGroup::Privacy, false);
    view.setCheckGroups(groups);
    view.setAll(SettingsValues::Defaults());
    EXPECT_TRUE(view.CheckGroupOn(CheckGroup::References));
    EXPECT_FALSE(view.CheckGroupOn(CheckGroup::Privacy));
    EXPECT_TRUE(view.CheckGroupOn(CheckGroup::Accessibility));
}

// A group's row is found by its place in the table (and a group's switch by its bit).
TEST(CheckGroupsTest, EveryGroupHasItsRowInItsPlace)
{
    for (int i = 0; i < kCheckGroupCount; ++i)
        EXPECT_EQ(int(DefinitionOf(CheckGroup(i)).group), i);
}

} // namespace
