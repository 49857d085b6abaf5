// The window and the command find "set.ini" by one rule: whatever the folder the programs stand
// in, the command runs with the settings the window saved.

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "SettingsPanel.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include "cli/CliRunner.h"
#include "files/SettingsLocation.h"

#include <QLineEdit>
#include <sstream>

namespace tarvelo::test {
namespace {

TEST(SharedSettings, TheCommandReadsWhatTheWindowSaved)
{
    struct Row {
        const char* name;
        bool writable;            // whether the program's folder can be written
        bool installed;           // the installer's marker beside the programs
        QByteArray besideProgram; // a set.ini an administrator put beside the programs; empty: none
    };
    const Row rows[] = {
        {"a portable copy in a folder of the user's", true, false, {}},
        {"a copy in a folder its user cannot write", false, false, {}},
        {"the same, with an administrator's starting values", false, false, "[line]\r\nsize=3\r\n"},
        {"an installed copy", true, true, "[line]\r\nsize=3\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString program = dir.mkdir(QStringLiteral("program"));
        if (row.installed)
            dir.write(QStringLiteral("program/installed.txt"), "");
        if (!row.besideProgram.isEmpty())
            dir.write(QStringLiteral("program/set.ini"), row.besideProgram);
        // Told, not made: a test run as root writes in any folder.
        const ProgramFolders folders{program, dir.path(QStringLiteral("config/tarvelo")),
                                     [&row](const QString&) { return row.writable; }};

        {
            DialogAnswers dialogs;
            MainWindow form(folders);
            Find<QLineEdit>(form, app::SettingsPanel::BoxName(Setting::RuleThickness))
                ->setText(QStringLiteral("7"));
            dialogs.Queue(app::DialogResult::Yes); // 「設定を保存しますか？」
            form.show();
            ASSERT_TRUE(form.close());
        }

        const QString gian
            = dir.write(QStringLiteral("bill/gian.htm"), "<hr size=2 align=center>\r\n<p>\r\n");
        std::ostringstream out;
        std::ostringstream err;
        CliEnvironment env;
        env.currentDir = dir.path();
        env.program = folders;
        env.out = &out;
        env.err = &err;
        CannedProbe probe;
        env.probe = &probe;
        EXPECT_EQ(RunCli({gian}, env), 0) << err.str();
        EXPECT_EQ(dir.read(QStringLiteral("bill/gian.htm")).left(12), QByteArray("<hr size=7 w"));
    }
}

} // namespace
} // namespace tarvelo::test
