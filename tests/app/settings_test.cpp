// Loading "set.ini" into the boxes, the change flag, and the save prompt on close.

#include "ErrorBox.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "SettingsPanel.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include "files/IniFile.h"
#include "job/SettingRules.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace tarvelo::test {
namespace {

using namespace tarvelo::app;

// The order matters: BoxTexts() returns the texts in it, so the expected lists below follow it and
// index 4 of such a list is the search string.
const Setting kAll[]
    = {Setting::RuleWidth,  Setting::RuleLength,  Setting::RuleThickness, Setting::RuleColor,
       Setting::RuleSearch, Setting::CellSpacing, Setting::BudgetFolder,  Setting::SettlementFolder};

// Gives the live widget of that form, not a copy of its state: a setText() on it is an edit of the
// form, and the pointer must not be used after the form is gone.
QLineEdit* Box(const MainWindow& form, Setting s)
{
    return Find<QLineEdit>(form, SettingsPanel::BoxName(s));
}

// Reads what the boxes show, which may differ from what jobs read through Settings().View() while
// an edit is unfinished or refused.
QStringList BoxTexts(const MainWindow& form)
{
    QStringList texts;
    for (Setting s : kAll)
        texts.append(Box(form, s)->text());
    return texts;
}

// The events carry a key code but no text, so this suits keys such as Enter and does not type
// characters. sendEvent() delivers at once and takes no ownership, which is why both events can
// live on the stack and why the effect can be checked right after the call.
void PressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

TEST(SettingsLoad, BoxesShowStoredValuesOrDefaults)
{
    struct Row {
        const char* name;
        const char* ini; // nullptr: no set.ini at all
        QStringList expected;
    };
    // Two rows together show what happens to the blank at the end of a search string: unquoted,
    // "<hr " loads as "<hr", while '<hr ' in quotes keeps it. The row with the empty folder shows
    // that the default stands in for a missing key only, not for an empty value.
    const Row rows[] = {
        {"no file: defaults, search without its designed blank",
         nullptr,
         {"1748", "525", "1", "#A0A0A0", "<hr", "5", "yosan", "kessan"}},
        {"stored values, keys in any case, other sections ignored",
         "[other]\r\nwidth=9\r\n[LINE]\r\nWidth=800\r\nlength = 300\r\nsize=2\r\ncolor=#000000\r\n"
         "search=<hr \r\n[space]\r\nspacing=0\r\n[dir]\r\nyosan=予算書\r\nkessan=決算書\r\n",
         {"800", "300", "2", "#000000", "<hr", "0", "予算書", "決算書"}},
        {"present but empty is empty, not the default",
         "[dir]\r\nyosan=\r\n",
         {"1748", "525", "1", "#A0A0A0", "<hr", "5", "", "kessan"}},
        {"one pair of matching quotes removed",
         "[line]\r\ncolor=\"#FF0000\"\r\nsearch='<hr '\r\n",
         {"1748", "525", "1", "#FF0000", "<hr ", "5", "yosan", "kessan"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own folder, so a file written for one row cannot be loaded by the next.
        TempDir dir;
        if (row.ini)
            dir.write(QStringLiteral("set.ini"), Sjis(QString::fromUtf8(row.ini)));
        MainWindow form(dir.path());
        EXPECT_EQ(BoxTexts(form), row.expected);
        EXPECT_FALSE(form.Settings().Changed()); // the load set the boxes, but nothing was edited
        // Jobs see what was loaded.
        EXPECT_EQ(form.Settings().View().text(Setting::RuleSearch), row.expected[4]);
        // Loading the defaults must not leave a file behind.
        if (!row.ini) {
            EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("set.ini"))));
        }
    }
}

// The colour rule lives below the window and cannot ask Qt's colour table: it holds the same
// names (every colour Qt knows but "transparent"), so the box and the jobs agree.
TEST(SettingRules, ColourNamesAreTheOnesQtKnows)
{
    // The two lists are compared whole, so a name missing, added, repeated or in another place
    // fails the test, not just a misspelt one.
    QStringList qtNames = QColor::colorNames();
    qtNames.removeAll(QStringLiteral("transparent"));
    QStringList ruleNames;
    for (const QStringView name : ColorNames())
        ruleNames.append(name.toString());
    EXPECT_EQ(ruleNames, qtNames);
}

// The text is set without Enter or a change of focus, so the flag follows the box itself and does
// not wait for the edit to be finished as the view for jobs does.
TEST(SettingsChange, EveryBoxSetsTheFlag)
{
    for (Setting s : kAll) {
        // A new window for each setting, since a flag raised by one box would hide that the next
        // one fails to raise it.
        TempDir dir;
        MainWindow form(dir.path());
        // Both values differ from the default of the box they go into, as the flag needs, and each
        // is one that the box's rule takes.
        const QString value = s == Setting::RuleColor ? QStringLiteral("navy") : QStringLiteral("42");
        Box(form, s)->setText(value);
        EXPECT_TRUE(form.Settings().Changed()) << int(s);
    }
}

// What jobs read takes a box's text only once its edit is finished (Enter, or the focus leaves
// the box) and the setting's rule takes it; a drop that starts a run takes every box as it stands.
TEST(SettingsChange, JobsSeeAnEditOnceItIsFinishedAndAccepted)
{
    enum class Finish { None, Enter, FocusLeaves, DropStartsARun };
    struct Row {
        const char* name;
        Setting setting;
        QString typed;
        Finish finish;
        QString seen; // what jobs read afterwards
    };
    // Where an edit is unfinished or refused, jobs keep the value they had, here the default: "0"
    // in the width box leaves 1748. "#A0A" is refused although Qt itself reads such three-digit
    // colours, because the rule wants six digits or a name.
    const Row rows[] = {
        {"typed, not finished", Setting::RuleWidth, "17", Finish::None, "1748"},
        {"finished with Enter", Setting::RuleWidth, "800", Finish::Enter, "800"},
        {"finished as the focus leaves", Setting::RuleLength, "300", Finish::FocusLeaves, "300"},
        {"below the range: refused", Setting::RuleWidth, "0", Finish::FocusLeaves, "1748"},
        {"half a colour: refused", Setting::RuleColor, "#A0A", Finish::Enter, "#A0A0A0"},
        {"a colour name", Setting::RuleColor, "navy", Finish::Enter, "navy"},
        {"free text: any", Setting::RuleSearch, "<table", Finish::FocusLeaves, "<table"},
        {"a drop takes it as it stands", Setting::RuleWidth, "800", Finish::DropStartsARun, "800"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        MainWindow form(dir.path());
        // A box gets the keyboard focus only in an active window; without this the row in which
        // the focus leaves would have no focus to lose.
        ASSERT_TRUE(ShowActive(form));
        QLineEdit* box = Box(form, row.setting);
        // The box must hold the focus before the text is set, so that moving to another box
        // afterwards ends this edit.
        box->setFocus();
        box->setText(row.typed);
        switch (row.finish) {
        case Finish::None:
            break;
        case Finish::Enter:
            PressKey(box, Qt::Key_Return);
            break;
        case Finish::FocusLeaves:
            // The focus has to go to a different box. The budget folder serves for the other
            // settings, and a row testing that folder itself would move to the width instead.
            Box(form, row.setting == Setting::BudgetFolder ? Setting::RuleWidth : Setting::BudgetFolder)
                ->setFocus();
            // Lets events still queued after the focus change run before the view is read.
            QCoreApplication::processEvents();
            break;
        case Finish::DropStartsARun:
            // The path was never created, so the run finds no document to work on; what counts is
            // that starting it takes over the box, which has had neither Enter nor a loss of
            // focus.
            RunDrop(form, {dir.path(QStringLiteral("nothing-here"))});
            break;
        }
        EXPECT_EQ(form.Settings().View().text(row.setting), row.seen);
    }
}

// Gives each test a window on an empty folder, with dialogs answered from a queue instead of by a
// person. Closing a changed window waits for its prompt, so a test queues the answers before it
// closes and reads the recorded dialogs afterwards.
class ClosePrompt : public ::testing::Test {
protected:
    TempDir dir;
    DialogAnswers dialogs;
    // Declared last so that it is destroyed first, while the folder and the dialog answers still
    // exist. It is held by pointer so that a test can replace it with a window on another folder.
    std::unique_ptr<MainWindow> form = std::make_unique<MainWindow>(dir.path());

    QString IniPath() const { return dir.path(QStringLiteral("set.ini")); }
    // Closes as the close box would; true when the window went away.
    bool Close()
    {
        // Shown first, so that isVisible() tells afterwards whether the close went through. After
        // a refused close the window is still open and this changes nothing.
        form->show();
        return form->close();
    }
};

TEST_F(ClosePrompt, WithoutAnEditClosesWithoutAskingOrWriting)
{
    EXPECT_TRUE(Close());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

TEST_F(ClosePrompt, AsksCentredOnTheWindowWithYesAsDefaultAndCancelOnEscape)
{
    Box(*form, Setting::RuleColor)->setText(QStringLiteral("navy"));
    // Away from the corner of the screen, so that a dialog placed without regard to the window
    // would not match the position checked below.
    form->move(40, 30);
    dialogs.Queue(DialogResult::No);
    EXPECT_TRUE(Close());

    ASSERT_EQ(dialogs.shown.size(), 1u);
    const ShownDialog& d = dialogs.shown[0];
    EXPECT_EQ(d.caption, QStringLiteral("確認"));
    EXPECT_EQ(d.text, QStringLiteral("設定を保存しますか？"));
    EXPECT_EQ(d.icon, QStyle::SP_MessageBoxQuestion);
    EXPECT_EQ(d.buttons,
              (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"),
                           QStringLiteral("キャンセル")}));
    EXPECT_EQ(d.defaultButton, QStringLiteral("はい(&Y)"));
    EXPECT_EQ(d.escapeResult, DialogResult::Cancel);
    // The frame geometry includes the title bar and borders, so the dialog is centred on the whole
    // window and not on its client area.
    EXPECT_EQ(d.frame.topLeft(), CentredDialogPos(form->frameGeometry(), d.frame.size()));
}

// The prompt comes only when a box differs from what was loaded: an edit taken back, or a value
// typed in full-width forms that reads as the loaded one, is no change.
TEST_F(ClosePrompt, AsksOnlyWhenAValueDiffersFromTheLoadedOne)
{
    struct Edit {
        Setting setting;
        QString text;
    };
    struct Row {
        const char* name;
        QList<Edit> edits;
        bool asks;
    };
    // Values are compared with the loaded ones, not edits counted: "８００" becomes 800, which is the
    // loaded width, so nothing is asked. In the last row the folder is back at its loaded name,
    // but the width stays 900, and one difference is enough.
    const Row rows[] = {
        {"a character typed and deleted again",
         {{Setting::RuleColor, "#A0A0A0x"}, {Setting::RuleColor, "#A0A0A0"}},
         false},
        {"a folder cleared and typed again",
         {{Setting::BudgetFolder, ""}, {Setting::BudgetFolder, "予算"}},
         false},
        {"full-width digits that read as the loaded width", {{Setting::RuleWidth, "８００"}}, false},
        {"one value of two taken back",
         {{Setting::RuleWidth, "900"}, {Setting::BudgetFolder, "x"}, {Setting::BudgetFolder, "予算"}},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir folder;
        folder.write(QStringLiteral("set.ini"),
                     Sjis(QStringLiteral("[line]\r\nwidth=800\r\n[dir]\r\nyosan=予算\r\n")));
        MainWindow window(folder.path());
        for (const Edit& edit : row.edits) {
            QLineEdit* box = Box(window, edit.setting);
            // A commit inserts at the cursor, so without this the new text would be added to the
            // old one: "予算" would become "予算予算". Clearing is itself a change from the loaded
            // value, which the commit then has to take back.
            box->clear();
            // Typed, so that full-width forms go through what the box does with typing.
            QInputMethodEvent commit;
            commit.setCommitString(edit.text);
            QCoreApplication::sendEvent(box, &commit);
        }
        // The dialog answers are shared by all rows, so one is queued only where a prompt will use
        // it up.
        if (row.asks)
            dialogs.Queue(DialogResult::No);
        window.show();
        EXPECT_TRUE(window.close());
        EXPECT_EQ(dialogs.shown.size(), row.asks ? 1u : 0u);
        // Emptied so that the count in the next row starts from zero.
        dialogs.shown.clear();
    }
}

TEST_F(ClosePrompt, YesWritesAllEightNoWritesNothingCancelKeepsTheWindowOpen)
{
    struct Row {
        const char* name;
        DialogResult answer;
        bool written;
        bool closed;
    };
    // A dialog that ends without a choice counts as No: the window closes and nothing is written.
    // Only Cancel keeps it open.
    const Row rows[] = {
        {"yes", DialogResult::Yes, true, true},
        {"no", DialogResult::No, false, true},
        {"cancel (also Esc)", DialogResult::Cancel, false, false},
        {"dialog closed otherwise", DialogResult::None, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir folder;
        MainWindow window(folder.path());
        // Neither edit is finished with Enter or a change of focus, yet both appear in the saved
        // file, so a save does not depend on that step.
        Box(window, Setting::BudgetFolder)->setText(QStringLiteral("予算"));
        Box(window, Setting::RuleSearch)->setText(QStringLiteral("<hr "));
        dialogs.Queue(row.answer);
        window.show();
        EXPECT_EQ(window.close(), row.closed);
        EXPECT_EQ(window.isVisible(), !row.closed);
        // After No the window is gone but the flag stays up; it is the save that clears it, not
        // the close.
        EXPECT_EQ(window.Settings().Changed(), !row.written); // what was saved is no change

        const QString path = folder.path(QStringLiteral("set.ini"));
        // Stops here on a mismatch, since the checks below would otherwise read a file that does
        // not exist.
        ASSERT_EQ(QFileInfo::exists(path), row.written);
        if (!row.written)
            continue;
        const IniFile ini(path);
        QStringList stored;
        // The list follows the order of the definitions. A key missing from the file shows up as
        // "?" in its place, so the comparison tells which one was not written.
        for (const SettingDefinition& spec : SettingDefinitions())
            stored.append(ini.ReadString(QString::fromLatin1(spec.section), QString::fromLatin1(spec.key),
                                         QStringLiteral("?")));
        // Unchanged values are written too.
        EXPECT_EQ(stored, (QStringList{"1748", "525", "1", "#A0A0A0", "<hr", "5", "予算", "kessan"}));
        // Written exactly as typed: the trailing blank is only lost when read back.
        EXPECT_TRUE(folder.read(QStringLiteral("set.ini")).contains("search=<hr \r\n"));
    }
}

// The link-fixing switch lives in the settings file beside the eight boxes: loaded into its check
// box and into what jobs see, a change of it asks on close (a change taken back does not), and a
// save writes it with the others.
TEST_F(ClosePrompt, TheLinkFixingSwitchIsLoadedComparedAndSavedWithTheBoxes)
{
    TempDir folder;
    folder.write(QStringLiteral("set.ini"), QByteArray("[links]\r\nfix=1\r\n"));
    MainWindow window(folder.path());
    // The file starts at 1, so the clicks below give 0, then 1 again (no change), then 0, and this
    // last value is the one saved.
    auto* box = Find<QCheckBox>(window, "fixLinksBox");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(window.Settings().View().FixLinks());

    box->click();
    EXPECT_FALSE(window.Settings().View().FixLinks()); // reaches jobs at once
    box->click();
    EXPECT_FALSE(window.Settings().Changed());

    box->click();
    EXPECT_TRUE(window.Settings().Changed());
    dialogs.Queue(DialogResult::Yes);
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(dialogs.shown.size(), 1u);
    const IniFile ini(folder.path(QStringLiteral("set.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("links"), QStringLiteral("fix"), QStringLiteral("?")), QStringLiteral("0"));
    // The file held no width before: the save adds the defaults of settings it did not contain.
    EXPECT_EQ(ini.ReadString(QStringLiteral("line"), QStringLiteral("width"), QStringLiteral("?")), QStringLiteral("1748"));
}

TEST_F(ClosePrompt, FailedSaveShowsTheErrorAndKeepsTheWindowOpenUntilAskedAgain)
{
    // A settings folder that cannot be made (a file stands in its way) cannot take the file.
    dir.write(QStringLiteral("file"), "");
    // "file" is a plain file, so no folder can be made beneath it and the save must fail on any
    // platform, without changing permissions.
    const QString missing = dir.path(QStringLiteral("file/sub"));
    form = std::make_unique<MainWindow>(missing);
    Box(*form, Setting::RuleWidth)->setText(QStringLiteral("1000"));
    // Both answers are queued beforehand because the prompt and the error box appear one after the
    // other within a single close(). The order must be the same: Yes for the prompt, then OK for
    // the error.
    dialogs.Queue(DialogResult::Yes);
    dialogs.Queue(DialogResult::Ok); // the error box's OK

    EXPECT_FALSE(Close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    const ShownDialog& error = dialogs.shown[1];
    // The message shows the path as the platform writes it, so on Windows the expected text needs
    // backslashes.
    const QString iniPath = QDir::toNativeSeparators(missing + QStringLiteral("/set.ini"));
    EXPECT_EQ(error.text, iniPath + QStringLiteral(" に書き込めません."));
    EXPECT_EQ(error.caption, app::ApplicationTitle());
    EXPECT_EQ(error.icon, QStyle::SP_MessageBoxCritical);
    EXPECT_EQ(error.buttons, QStringList{QStringLiteral("OK")});
    // A failed save leaves the flag up; without it the next close would drop the edit without
    // asking.
    EXPECT_TRUE(form->Settings().Changed());

    // The next close asks again; No then closes without saving.
    dialogs.Queue(DialogResult::No);
    EXPECT_TRUE(Close());
    // The record was not cleared, so this counts all dialogs so far: prompt, error and the second
    // prompt.
    EXPECT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("設定を保存しますか？"));
}

TEST(MessageBox, CentresOnTheOwnerTruncatingTowardZero)
{
    struct Row {
        const char* name;
        QRect owner;
        QSize dialog;
        QPoint expected;
    };
    // The offset is half the difference in size, with the fraction dropped: (101 - 50) / 2 = 25.5
    // gives 25. For a dialog larger than its owner, (100 - 301) / 2 = -100.5 gives -100, where
    // rounding down would give -101. The last row, -300 + 20 = -280, shows that a position off the
    // screen is kept.
    const Row rows[] = {
        {"smaller dialog", {100, 50, 566, 459}, {200, 100}, {283, 229}},
        {"odd difference", {0, 0, 101, 51}, {50, 20}, {25, 15}},
        {"dialog larger than its owner", {0, 0, 100, 80}, {301, 141}, {-100, -30}},
        {"owner off the screen's edge: no adjustment", {-300, -200, 100, 100}, {60, 40}, {-280, -170}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CentredDialogPos(row.owner, row.dialog), row.expected) << row.name;
}

TEST(MessageBox, KindsAndButtons)
{
    struct Row {
        const char* name;
        MessageKind type;
        QList<MessageButton> buttons;
        QString caption;
        QStyle::StandardPixmap icon;
        QStringList shown;
        QString defaultButton;
        DialogResult escapeResult;
    };
    // The buttons appear in a fixed order whatever order the caller lists them in: No and Yes are
    // shown as Yes and No. The first one shown is the default. Esc means Cancel where there is
    // such a button, otherwise No, or OK for a box with OK alone; a box with only Yes still
    // reports Cancel.
    const Row rows[] = {
        {"confirmation",
         MessageKind::Confirmation,
         {MessageButton::No, MessageButton::Yes},
         "確認",
         QStyle::SP_MessageBoxQuestion,
         {"はい(&Y)", "いいえ(&N)"},
         "はい(&Y)",
         DialogResult::No},
        {"warning with OK and cancel",
         MessageKind::Warning,
         {MessageButton::Ok, MessageButton::Cancel},
         "警告",
         QStyle::SP_MessageBoxWarning,
         {"OK", "キャンセル"},
         "OK",
         DialogResult::Cancel},
        {"error with OK",
         MessageKind::Error,
         {MessageButton::Ok},
         "エラー",
         QStyle::SP_MessageBoxCritical,
         {"OK"},
         "OK",
         DialogResult::Ok},
        {"information with yes only",
         MessageKind::Information,
         {MessageButton::Yes},
         "情報",
         QStyle::SP_MessageBoxInformation,
         {"はい(&Y)"},
         "はい(&Y)",
         DialogResult::Cancel},
    };
    DialogAnswers dialogs;
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Yes is the answer even for boxes without that button: this checks that the answer comes
        // back to the caller unchanged, while the recorded dialog is checked for the buttons.
        dialogs.Queue(DialogResult::Yes);
        EXPECT_EQ(ShowMessageBox(&owner, QStringLiteral("本文"), row.type, row.buttons), DialogResult::Yes);
        // The record grows with each row, so the newest entry is the one for this row.
        const ShownDialog& d = dialogs.shown.back();
        EXPECT_EQ(d.caption, row.caption);
        EXPECT_EQ(d.icon, row.icon);
        EXPECT_EQ(d.buttons, row.shown);
        EXPECT_EQ(d.defaultButton, row.defaultButton);
        EXPECT_EQ(d.escapeResult, row.escapeResult);
    }
}

// No answers are queued here, so the real dialog runs its modal loop and the key has to pass
// through Qt's own handling of default and escape buttons.
TEST(MessageBox, EnterChoosesYesAndEscapeNoInTheShownDialog)
{
    struct Row {
        const char* name;
        int key;
        DialogResult expected;
    };
    const Row rows[]
        = {{"Enter", Qt::Key_Return, DialogResult::Yes}, {"Esc", Qt::Key_Escape, DialogResult::No}};
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Pressed once the modal loop runs; a dialog that never shows is closed after a while,
        // so a fault fails the test instead of hanging it.
        QTimer press;
        // ShowMessageBox() does not return until the dialog closes, so the key can only come from
        // a timer that fires inside its loop. It looks every 10 ms until the dialog is up.
        press.setInterval(10);
        QObject::connect(&press, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // Stopped before the key is sent, so that a dialog gets one key press only.
            press.stop();
            // A real key goes to the widget with the focus; the dialog itself takes it if no
            // widget has the focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QKeyEvent key(QEvent::KeyPress, row.key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &key);
        });
        press.start();
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] {
            // Does nothing when no modal dialog is open. Otherwise it ends the loop with a code of
            // its own instead of a button's, after five seconds.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(-1);
        });
        giveUp.start(5000);
        EXPECT_EQ(ShowMessageBox(&owner, QStringLiteral("設定を保存しますか？"), MessageKind::Confirmation,
                                 {MessageButton::Yes, MessageButton::No}),
                  row.expected);
    }
}

TEST(ErrorBox, FullStopAndTitle)
{
    // The full stop is added only when the last character's code is above that of "." (46): "c"
    // (99) and "/" (47) get one, ")" (41) and "-" (45) do not. The Japanese full stop is far above
    // it, so "終わり。" gets a second stop. An empty message stays empty.
    const std::pair<QString, QString> texts[] = {
        {"", ""},         {"abc", "abc."}, {"書き込めません", "書き込めません."}, {"終わり。", "終わり。."},
        {"end.", "end."}, {"(5)", "(5)"}, // ")" is below "."
        {"a-", "a-"},                     // "-" is below "."
        {"a/", "a/."},                    // "/" is just above it
    };
    for (const auto& [message, shown] : texts)
        EXPECT_EQ(app::ErrorBoxText(message), shown) << message.toStdString();

    // The title is the file name without its folders, cut at the first dot, so "my.app.exe" gives
    // "my" and not "my.app". Backslashes separate folders on every platform. A name in capitals is
    // brought to one leading capital, while a small first letter stays small.
    const std::pair<QString, QString> titles[] = {
        {"/opt/tarvelo/Tarvelo", "Tarvelo"},
        {"C:\\Program Files\\TARVELO.EXE", "Tarvelo"},
        {"/usr/bin/my.app.exe", "my"},
        {"/usr/bin/x", "x"},
    };
    for (const auto& [path, title] : titles)
        EXPECT_EQ(app::ApplicationTitle(path), title) << path.toStdString();
}

} // namespace
} // namespace tarvelo::test
