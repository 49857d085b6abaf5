// Where the settings file is, for the window and the command alike: beside the executable when
// that folder can be written and no installer put the copy there, else in the user's folder.

#include "files/SettingsLocation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tarvelo {
namespace {

using test::TempDir;

TEST(SettingsLocationChoice, BesideTheExecutableWhenWritableElseTheUsersFolder)
{
    TempDir dir;
    const QString exe = dir.mkdir(QStringLiteral("program"));
    const QString installed = dir.mkdir(QStringLiteral("installed")); // writable, but the installer's
    dir.write(QStringLiteral("installed/installed.txt"), "");
    // A folder its user cannot write: told so, since a test run as root writes anywhere.
    const QString protectedFolder = dir.mkdir(QStringLiteral("protected"));
    const QString seeded = dir.mkdir(QStringLiteral("seeded")); // protected, an administrator's set.ini in it
    dir.write(QStringLiteral("seeded/set.ini"), "[line]\r\nsize=3\r\n");
    dir.write(QStringLiteral("blocked"), ""); // a "folder" that is a file: nothing can be made in it
    const QString blocked = dir.path(QStringLiteral("blocked"));
    const QString user = dir.path(QStringLiteral("config/tarvelo"));
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    const QString users = native(user + "/set.ini");
    const auto canWrite = [&](const QString& folder) {
        return folder != protectedFolder && folder != seeded && FolderIsWritable(folder);
    };

    struct Row {
        const char* name;
        QString exeFolder;
        bool userFileExists;
        QString file;
        QString readFile;
    };
    const Row rows[] = {
        {"writable program folder", exe, false, native(exe + "/set.ini"), native(exe + "/set.ini")},
        {"protected program folder", protectedFolder, false, users, users},
        {"protected, an administrator's file beside", seeded, false, users, native(seeded + "/set.ini")},
        {"no folder at all where the program is", blocked, false, users, users},
        {"installed copy", installed, false, users, users},
        {"protected, the user's file there", protectedFolder, true, users, users},
        {"protected and seeded, the user's file there", seeded, true, users, users},
        {"installed, the user's file there", installed, true, users, users},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.userFileExists)
            dir.write(QStringLiteral("config/tarvelo/set.ini"), "[dir]\r\n");
        const SettingsLocation where = ChooseSettingsLocation({row.exeFolder, user, canWrite});
        EXPECT_EQ(where.file, row.file);
        EXPECT_EQ(where.readFile, row.readFile);
    }
    // Without a user's folder the settings stay beside the program, whatever it is.
    const SettingsLocation nowhereElse = ChooseSettingsLocation({installed, QString(), canWrite});
    EXPECT_EQ(nowhereElse.file, native(installed + "/set.ini"));
    EXPECT_EQ(nowhereElse.readFile, native(installed + "/set.ini"));
}

TEST(SettingsLocationChoice, AFolderIsWritableWhenAFileCanBeMadeThere)
{
    TempDir dir;
    const QString exe = dir.mkdir(QStringLiteral("program"));
    dir.write(QStringLiteral("blocked"), "");
    EXPECT_TRUE(FolderIsWritable(exe));
    EXPECT_FALSE(FolderIsWritable(dir.path(QStringLiteral("blocked"))));
    EXPECT_FALSE(FolderIsWritable(dir.path(QStringLiteral("absent"))));
    EXPECT_EQ(TempDir::Entries(exe), QStringList()); // the try leaves nothing behind
    EXPECT_TRUE(UserSettingsFolder().endsWith(QStringLiteral("tarvelo"), Qt::CaseInsensitive));
}

} // namespace
} // namespace tarvelo
