// The window's commands: the menu bar and its entries, files and a folder chosen instead of
// dropped, and the about box.

#include "AboutBox.h"
#include "ItemChooser.h"
#include "SettingsPanel.h"
#include "WebSettingsDialog.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include "job/CheckGroups.h"

#include "TarveloVersion.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace tarvelo::test {
namespace {

using namespace tarvelo::app;

const QString kStarted = QStringLiteral("の整形を開始します。");
const QString kDone = QStringLiteral("の整形が完了しました。");

QByteArray Document()
{
    return Sjis(QStringLiteral("<html>\r\n<body>\r\n<p>議案本文</p>\r\n</body>\r\n</html>\r\n"));
}

// Hands out what a test says the clerk chose; never a dialog.
class CannedChooser : public ItemChooser {
public:
    QStringList files;
    QString folder;
    int asked = 0;
    QStringList ChooseFiles(QWidget*) override
    {
        ++asked;
        return files;
    }
    QString ChooseFolder(QWidget*) override
    {
        ++asked;
        return folder;
    }
};

class CommandsTest : public ::testing::Test {
protected:
    TempDir settings;
    TempDir docs;
    DialogAnswers dialogs;
    CannedChooser chooser;
    MainWindow form{settings.path()};

    CommandsTest() { form.SetItemChooser(&chooser); }

    QString NativePath(const QString& relative) const
    {
        return QDir::toNativeSeparators(docs.path(relative));
    }
    QStringList Lines() const { return LogTexts(form); }
    QStringList Started() const
    {
        QStringList started;
        for (const QString& line : Lines())
            if (line.endsWith(kStarted))
                started.append(line.chopped(kStarted.size()));
        return started;
    }
    QAction* Action(const char* name) const { return Find<QAction>(form, name); }
    QString PassedOver(const QString& relative) const
    {
        return QStringLiteral("選択したファイル %1 は gian.htm ではないため、処理しませんでした。")
            .arg(NativePath(relative));
    }
};

TEST_F(CommandsTest, MenuBarHoldsTheCommandsWithTheirKeys)
{
    QStringList menus;
    for (QAction* menu : form.MenuBar()->actions())
        menus.append(menu->text());
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "設定(&S)", "ヘルプ(&H)"}));

    struct Entry {
        const char* menu;
        const char* action;
        QString text;
        QKeySequence keys;
    };
    const Entry entries[] = {
        {"fileMenu", "chooseFilesAction", "ファイルを選択(&O)…", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"fileMenu", "chooseFolderAction", "フォルダを選択(&D)…", {}},
        {"fileMenu", "saveLogAction", "ログを保存(&S)…", {}},
        {"fileMenu", "quitAction", "終了(&X)", {}},
        {"settingsMenu", "checkOnlyAction", "チェックのみ（書き換えない）(&C)", {}},
        {"settingsMenu", "fixLinksAction", "リンクを修正する(&L)", {}},
        {"settingsMenu", "webSettingsAction", "外部リンクの設定(&W)…", {}},
        {"settingsMenu", "checkGroupAction_references", "リンク・参照のチェック(&R)", {}},
        {"settingsMenu", "checkGroupAction_privacy", "公開してはならない情報のチェック(&P)", {}},
        {"settingsMenu", "checkGroupAction_accessibility", "アクセシビリティのチェック(&A)", {}},
        {"helpMenu", "aboutAction", "バージョン情報(&A)…", {}},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.action);
        QAction* action = Action(entry.action);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), entry.text);
        EXPECT_EQ(action->shortcut(), entry.keys);
        EXPECT_TRUE(Find<QMenu>(form, entry.menu)->actions().contains(action));
    }
    // A separator before 終了, as Windows programs have it.
    const QList<QAction*> file = Find<QMenu>(form, "fileMenu")->actions();
    ASSERT_GE(file.size(), 2);
    EXPECT_TRUE(file[file.size() - 2]->isSeparator());

    // The settings entry and the check box are one switch.
    auto* box = Find<QCheckBox>(form, "checkOnlyBox");
    QAction* entry = Action("checkOnlyAction");
    EXPECT_TRUE(entry->isCheckable());
    entry->trigger();
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(entry->isChecked());

    auto* fixBox = Find<QCheckBox>(form, "fixLinksBox");
    Action("fixLinksAction")->trigger();
    EXPECT_TRUE(fixBox->isChecked());
    fixBox->click();
    EXPECT_FALSE(Action("fixLinksAction")->isChecked());
}

// The web settings chosen in their dialog are what the next run uses and what the close prompt
// asks about; キャンセル changes nothing.
TEST_F(CommandsTest, WebSettingsFromTheDialogReachTheNextRunAndTheClosePrompt)
{
    docs.write(QStringLiteral("gian.htm"),
               Sjis(QStringLiteral("<html>\r\n<p><a href=\"http://127.0.0.1:9/a.htm\">a</a></p>\r\n</html>\r\n")));
    const auto choose = [this](bool skipWeb, DialogResult answer) {
        dialogs.whileShown = [this, skipWeb] {
            auto* dialog = form.findChild<WebSettingsDialog*>();
            ASSERT_NE(dialog, nullptr);
            Find<QCheckBox>(*dialog, WebSettingsDialog::kSkipWeb)->setChecked(skipWeb);
        };
        dialogs.Queue(answer == DialogResult::Ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        Action("webSettingsAction")->trigger();
        dialogs.whileShown = {};
    };

    choose(true, DialogResult::Cancel);
    EXPECT_TRUE(form.Settings().Web().checkWeb);
    EXPECT_FALSE(form.Settings().Changed());

    choose(true, DialogResult::Ok);
    EXPECT_FALSE(form.Settings().Web().checkWeb);
    EXPECT_TRUE(form.Settings().Changed());
    form.ReceiveDropFiles({docs.path(QStringLiteral("gian.htm"))});
    ASSERT_TRUE(WaitForRunEnd(form));
    EXPECT_EQ(Lines().filter(QStringLiteral("外部リンク 1 件は確認していません")).size(), 1);
    EXPECT_TRUE(Lines().filter(QStringLiteral("外部リンクチェック中")).isEmpty());

    choose(false, DialogResult::Ok);
    EXPECT_FALSE(form.Settings().Changed()); // back to what was loaded
}

// The switches of the groups of checks: loaded from [checks] into the settings menu and into what
// jobs see (every group on without the section), a change asks on close (a change taken back does
// not) and is written with the others; a value that is neither 0 nor 1 runs nothing until the
// clerk chooses the switch again.
TEST_F(CommandsTest, CheckGroupSwitchesAreLoadedAskedAboutAndSaved)
{
    EXPECT_TRUE(Action("checkGroupAction_references")->isChecked()); // no set.ini: all on
    EXPECT_TRUE(Action("checkGroupAction_privacy")->isCheckable());

    TempDir folder;
    folder.write(QStringLiteral("set.ini"), "[line]\r\nwidth=900\r\n[checks]\r\nprivacy=0\r\n");
    MainWindow window(folder.path());
    const auto entry = [&window](const char* key) {
        return Find<QAction>(window, QStringLiteral("checkGroupAction_") + QLatin1String(key));
    };
    const SettingsView& view = window.Settings().View();
    EXPECT_TRUE(entry("references")->isChecked());
    EXPECT_FALSE(entry("privacy")->isChecked());
    EXPECT_FALSE(view.CheckGroupOn(CheckGroup::Privacy));
    EXPECT_TRUE(view.CheckGroupOn(CheckGroup::Accessibility));

    entry("privacy")->trigger();
    EXPECT_TRUE(view.CheckGroupOn(CheckGroup::Privacy)); // reaches jobs at once
    EXPECT_TRUE(window.Settings().Changed());
    entry("privacy")->trigger();
    EXPECT_FALSE(window.Settings().Changed());

    entry("accessibility")->trigger();
    EXPECT_FALSE(view.CheckGroupOn(CheckGroup::Accessibility));
    dialogs.Queue(DialogResult::Yes);
    window.show();
    EXPECT_TRUE(window.close());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("設定を保存しますか？"));
    const QByteArray saved = folder.read(QStringLiteral("set.ini"));
    EXPECT_TRUE(saved.contains("[checks]\r\nprivacy=0\r\nreferences=1\r\naccessibility=0\r\n"))
        << saved.data();
    EXPECT_TRUE(saved.startsWith("[line]\r\nwidth=900\r\n"));
}

TEST_F(CommandsTest, ACheckGroupValueThatCannotBeUsedRunsNothingUntilChosenAgain)
{
    TempDir folder;
    folder.write(QStringLiteral("set.ini"), "[checks]\r\nreferences=2\r\n");
    MainWindow window(folder.path());
    QAction* references = Find<QAction>(window, "checkGroupAction_references");
    EXPECT_TRUE(references->isChecked()); // shown as on, the default
    const QString doc = docs.write(QStringLiteral("gian.htm"), Document());
    const QStringList before = LogTexts(window);

    dialogs.Queue(DialogResult::Ok);
    window.ReceiveDropFiles({doc});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(
        dialogs.shown[0].text,
        QStringLiteral("「リンク・参照のチェック」の設定 references の値 '2' は使えません（チェックする：1、"
                       "チェックしない：0）。「設定」メニューでチェックを選び直してください."));
    EXPECT_FALSE(window.JobRunning());
    EXPECT_EQ(LogTexts(window), before);
    EXPECT_EQ(docs.read(QStringLiteral("gian.htm")), Document());

    references->trigger();
    references->trigger();                    // chosen again: on
    EXPECT_TRUE(window.Settings().Changed()); // the file still holds the value it cannot use
    window.ReceiveDropFiles({doc});
    ASSERT_TRUE(WaitForRunEnd(window));
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(LogTexts(window).contains(docs.path(QStringLiteral("gian.htm")) + kDone));
}

// With the switch on, a dropped document's link in other letter case is written as the name on
// disk, its fix logged in a plain line and counted in the summary.
TEST_F(CommandsTest, FixLinksSwitchFixesADroppedDocumentAndTheSummaryCountsIt)
{
    docs.write(QStringLiteral("r/shiryou/setsumei.htm"), Document());
    docs.write(QStringLiteral("r/gian.htm"),
               Sjis(QStringLiteral("<html>\r\n<p><a href=\"shiryou/Setsumei.htm\">説明</a></p>\r\n</html>\r\n")));
    Find<QCheckBox>(form, "fixLinksBox")->click();
    form.ReceiveDropFiles({docs.path(QStringLiteral("r/gian.htm"))});
    ASSERT_TRUE(WaitForRunEnd(form));

    EXPECT_TRUE(docs.read(QStringLiteral("r/gian.htm")).contains("href=\"shiryou/setsumei.htm\""));
    EXPECT_EQ(Lines().filter(QStringLiteral("リンクを修正しました")).size(), 1);
    const QString summary = Find<QLabel>(form, "statusLine")->text();
    EXPECT_TRUE(summary.contains(QStringLiteral("・リンク修正 1 件"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("問題 0 件"))) << summary.toStdString();
}

// Files and a folder chosen through the menu run as a drop of them: a lone file whatever its
// name, of several files only gian.htm (the others named in the log before the run's first
// line), a folder walked; a cancelled chooser does nothing.
TEST_F(CommandsTest, ChosenItemsRunAsADropAndThePassedOverFilesAreNamed)
{
    docs.write(QStringLiteral("notes.htm"), Document());
    docs.write(QStringLiteral("a/gian.htm"), Document());
    docs.write(QStringLiteral("a/gian.html"), Document());
    docs.write(QStringLiteral("b/gian.htm"), Document());
    docs.write(QStringLiteral("b/sub/gian.htm"), Document());

    struct Row {
        const char* name;
        const char* action;
        QStringList files; // relative; chosen files
        QString folder;    // relative; the chosen folder
        QStringList started;
        QStringList notes;
    };
    const Row rows[] = {
        {"a lone file", "chooseFilesAction", {"notes.htm"}, {}, {"notes.htm"}, {}},
        {"several files",
         "chooseFilesAction",
         {"a/gian.html", "a/gian.htm", "notes.htm"},
         {},
         {"a/gian.htm"},
         {"a/gian.html", "notes.htm"}},
        {"a folder", "chooseFolderAction", {}, "b", {"b/gian.htm", "b/sub/gian.htm"}, {}},
        {"cancelled files", "chooseFilesAction", {}, {}, {}, {}},
        {"cancelled folder", "chooseFolderAction", {}, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        form.ClearLog();
        chooser.files.clear();
        for (const QString& file : row.files)
            chooser.files.append(NativePath(file));
        chooser.folder = row.folder.isEmpty() ? QString() : NativePath(row.folder);
        chooser.asked = 0;

        Action(row.action)->trigger();
        EXPECT_EQ(chooser.asked, 1);
        ASSERT_TRUE(WaitForRunEnd(form));

        QStringList expected;
        for (const QString& file : row.started)
            expected.append(NativePath(file));
        EXPECT_EQ(Started(), expected);
        QStringList notes;
        for (const QString& file : row.notes)
            notes.append(PassedOver(file));
        // The notes open the run, right after the prompt line, one line per file.
        EXPECT_EQ(Lines().mid(1, notes.size()), notes);
        EXPECT_EQ(Lines().filter(QStringLiteral("選択したファイル")).size(), notes.size());
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// What a drop does with refused boxes and a run going on holds for chosen items too: refused
// boxes run nothing and say nothing of the files; during a run the choice waits its turn and
// its note comes with its own run, not inside the running document's lines.
TEST_F(CommandsTest, ChosenItemsWaitBehindARunAndAreRefusedWithTheBoxes)
{
    docs.write(QStringLiteral("first/gian.htm"), Document());
    docs.write(QStringLiteral("c/gian.htm"), Document());
    docs.write(QStringLiteral("c/other.htm"), Document());
    chooser.files = {NativePath(QStringLiteral("c/gian.htm")), NativePath(QStringLiteral("c/other.htm"))};

    Find<QLineEdit>(form, "ruleWidthEdit")->setText(QStringLiteral("10000"));
    dialogs.Queue(DialogResult::Ok);
    Action("chooseFilesAction")->trigger();
    ASSERT_TRUE(WaitFor([&] { return !dialogs.shown.empty(); }));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("「幅」")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(Lines(), QStringList{MainWindow::kLogPrompt});
    Find<QLineEdit>(form, "ruleWidthEdit")->setText(QStringLiteral("1748"));

    // The first run ends only once the window's events run again: the choice comes during it.
    form.ReceiveDropFiles({docs.path(QStringLiteral("first/gian.htm"))});
    Action("chooseFilesAction")->trigger();
    EXPECT_EQ(form.WaitingDrops(), 1);
    ASSERT_TRUE(WaitForRunEnd(form));
    const QStringList lines = Lines();
    const qsizetype firstDone = lines.indexOf(NativePath(QStringLiteral("first/gian.htm")) + kDone);
    const qsizetype note = lines.indexOf(PassedOver(QStringLiteral("c/other.htm")));
    const qsizetype chosenStarted = lines.indexOf(NativePath(QStringLiteral("c/gian.htm")) + kStarted);
    ASSERT_GE(firstDone, 0);
    EXPECT_GT(note, firstDone);
    EXPECT_EQ(chosenStarted, note + 1);
    EXPECT_EQ(docs.read(QStringLiteral("c/other.htm")), Document());
}

TEST(AboutBoxText, NamesTheVersionThePublisherAndWhereTheLicencesAre)
{
    EXPECT_EQ(AboutBox::NameAndVersion(), QStringLiteral("Tarvelo ") + QLatin1String(TARVELO_VERSION));
    EXPECT_TRUE(AboutBox::LicensesFolder().endsWith(QDir::toNativeSeparators(QStringLiteral("/licenses"))));

    TempDir dir;
    dir.write(QStringLiteral("licenses/README.txt"), "index\n");
    struct Row {
        const char* name;
        QString folder;
        bool present;
    };
    const Row rows[] = {
        {"the package's folder", dir.path(QStringLiteral("licenses")), true},
        {"no folder", dir.path(QStringLiteral("missing")), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QUrl> opened;
        AboutBox box(nullptr, row.folder, [&](const QUrl& url) { opened.append(url); });
        EXPECT_EQ(box.windowTitle(), QStringLiteral("バージョン情報"));
        EXPECT_EQ(Find<QLabel>(box, "aboutName")->text(), AboutBox::NameAndVersion());
        EXPECT_EQ(Find<QLabel>(box, "aboutPublisher")->text(),
                  QStringLiteral("<a href=\"https://tarvelo.example.org/\">© Tarvelo project</a>"));
        EXPECT_EQ(box.OpenLicensesButton()->isVisibleTo(&box), row.present);
        if (row.present) {
            EXPECT_TRUE(box.LicensesText().contains(QStringLiteral("licenses フォルダー")));
            EXPECT_TRUE(box.LicensesText().endsWith(row.folder));
            box.OpenLicensesButton()->click();
            EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(row.folder)});
        } else {
#ifdef _WIN32
            EXPECT_TRUE(box.LicensesText().contains(row.folder));
#else
            EXPECT_TRUE(box.LicensesText().contains(QStringLiteral("システムのライブラリ")));
#endif
        }
    }
}

TEST_F(CommandsTest, AboutEntryShowsTheAboutBox)
{
    dialogs.Queue(QDialog::Accepted);
    Action("aboutAction")->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("バージョン情報"));
}

} // namespace
} // namespace tarvelo::test
