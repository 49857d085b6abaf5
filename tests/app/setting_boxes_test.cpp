// The boxes keep what the clerk types (full-width forms taken as ASCII) and show what their rule
// refuses; a drop while any box is refused runs nothing and says so once for all of them.

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "SettingsPanel.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tarvelo::test {
namespace {

using namespace tarvelo::app;

// Types each character as its own key press, as a keyboard without an input method does.
void TypeKeys(QLineEdit* box, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
}

// Hands the whole text over at once, as an input method commits what it composed.
void CommitFromInputMethod(QLineEdit* box, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

// Whether the box is drawn with a red frame: its left edge, half way down, in the rendered box.
bool FramedRed(QLineEdit* box)
{
    const QImage image = box->grab().toImage();
    const QColor edge = image.pixelColor(0, image.height() / 2);
    return edge.red() > 160 && edge.green() < 80 && edge.blue() < 80;
}

TEST(SettingBoxes, KeepWhatIsTypedAndShowWhatTheRuleRefuses)
{
    enum class Input { Keys, InputMethod };
    struct Row {
        const char* name;
        Setting setting;
        QString typed;
        Input input;
        QString shown;
        QString toolTip; // empty: the rule takes it
    };
    const QString widthAdvice = QStringLiteral("1～9999 の整数を入力してください");
    const QString colourAdvice = QStringLiteral("#RRGGBB か色の名前を入力してください");
    const Row rows[] = {
        {"a width", Setting::RuleWidth, "800", Input::Keys, "800", ""},
        {"above the range: kept", Setting::RuleWidth, "10000", Input::Keys, "10000", widthAdvice},
        {"a decimal point: kept", Setting::RuleLength, "1.5", Input::Keys, "1.5", widthAdvice},
        {"a minus sign: kept", Setting::RuleThickness, "-5", Input::Keys, "-5",
         QStringLiteral("1～99 の整数を入力してください")},
        {"spacing zero", Setting::CellSpacing, "0", Input::Keys, "0", ""},
        {"spacing above its range", Setting::CellSpacing, "100", Input::Keys, "100",
         QStringLiteral("0～99 の整数を入力してください")},
        {"nothing typed", Setting::RuleWidth, "", Input::Keys, "", widthAdvice},
        {"full-width digits", Setting::RuleWidth, "１２３", Input::InputMethod, "123", ""},
        {"full-width digits one by one", Setting::CellSpacing, "１５", Input::Keys, "15", ""},
        {"full-width, then refused", Setting::RuleThickness, "１２３", Input::InputMethod, "123",
         QStringLiteral("1～99 の整数を入力してください")},
        {"a colour name beside the list", Setting::RuleColor, "transparent", Input::Keys, "transparent",
         colourAdvice},
        {"no hex digits", Setting::RuleColor, "#GGGGGG", Input::Keys, "#GGGGGG", colourAdvice},
        {"a full-width colour", Setting::RuleColor, "＃ａ０Ｂ０ｃ０", Input::InputMethod, "#a0B0c0", ""},
        {"a full-width colour name", Setting::RuleColor, "ＮＡＶＹ", Input::InputMethod, "NAVY", ""},
        {"the search string keeps full-width forms", Setting::RuleSearch, "＜ｈｒ１", Input::InputMethod,
         "＜ｈｒ１", ""},
        {"a folder name keeps full-width forms", Setting::BudgetFolder, "ｙｏｓａｎ２", Input::InputMethod,
         "ｙｏｓａｎ２", ""},
    };
    TempDir dir;
    MainWindow form(dir.path());
    ASSERT_TRUE(ShowActive(form));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* box = Find<QLineEdit>(form, SettingsPanel::BoxName(row.setting));
        box->setFocus();
        box->clear();
        if (row.input == Input::Keys)
            TypeKeys(box, row.typed);
        else
            CommitFromInputMethod(box, row.typed);
        EXPECT_EQ(box->text(), row.shown);
        EXPECT_EQ(box->toolTip(), row.toolTip);
        EXPECT_EQ(form.Settings().Refused().contains(row.setting), !row.toolTip.isEmpty());
        EXPECT_EQ(FramedRed(box), !row.toolTip.isEmpty());
        // Put right, the box loses its frame and its tip.
        box->setText(DefaultSettingText(row.setting));
        EXPECT_TRUE(box->toolTip().isEmpty());
        EXPECT_FALSE(FramedRed(box));
    }
}

// Refused values may come from "set.ini" as well as from typing: either way the drop names every
// refused box in one message, touches no document and writes nothing to the log; once they are
// put right the same drop runs.
TEST(SettingBoxes, ADropWhileBoxesAreRefusedNamesThemAllAndRunsNothing)
{
    TempDir settings;
    TempDir docs;
    settings.write(QStringLiteral("set.ini"), "[line]\r\nlength=-1\r\n");
    const QByteArray document = "<html>\r\n<hr size=2 align=center>\r\n</html>\r\n";
    const QString gian = docs.write(QStringLiteral("sub/gian.htm"), document);
    DialogAnswers dialogs;
    MainWindow form(settings.path());
    ASSERT_TRUE(ShowActive(form));
    auto* const width = Find<QLineEdit>(form, SettingsPanel::BoxName(Setting::RuleWidth));
    auto* const colour = Find<QLineEdit>(form, SettingsPanel::BoxName(Setting::RuleColor));
    auto* const spacing = Find<QLineEdit>(form, SettingsPanel::BoxName(Setting::CellSpacing));
    width->setText(QStringLiteral("10000"));
    colour->setText(QStringLiteral("#GGGGGG"));
    spacing->clear();
    const auto logBefore = form.LogModel().lines().size();

    dialogs.Queue(DialogResult::Ok);
    DropPaths(form, {docs.path(QStringLiteral("sub"))});
    ASSERT_TRUE(WaitFor([&] { return !dialogs.shown.empty(); }));
    EXPECT_FALSE(form.JobRunning());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("設定に使えない値があるため、処理を始めませんでした（議案は変更していません）。"
                             "赤い枠の欄を直してから、やり直してください。\n"
                             "\n・「幅」の値 '10000'：1～9999 の整数を入力してください"
                             "\n・「長さ」の値 '-1'：1～9999 の整数を入力してください"
                             "\n・「色」の値 '#GGGGGG'：#RRGGBB か色の名前を入力してください"
                             "\n・「セル幅」が空欄です：0～99 の整数を入力してください"));
    EXPECT_EQ(docs.read(QStringLiteral("sub/gian.htm")), document);
    EXPECT_EQ(form.LogModel().lines().size(), logBefore);
    // The first box named is the one to correct first.
    EXPECT_EQ(QApplication::focusWidget(), width);
    // Nothing typed was changed, and no refused value reached what jobs read.
    EXPECT_EQ(width->text(), QStringLiteral("10000"));
    EXPECT_EQ(form.Settings().View().text(Setting::RuleWidth), QStringLiteral("1748"));

    width->setText(QStringLiteral("800"));
    Find<QLineEdit>(form, SettingsPanel::BoxName(Setting::RuleLength))->setText(QStringLiteral("300"));
    colour->setText(QStringLiteral("navy"));
    spacing->setText(QStringLiteral("5"));
    DropPathsAndWait(form, {docs.path(QStringLiteral("sub"))});
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(docs.read(QStringLiteral("sub/gian.htm")),
              "<html>\r\n<hr size=1 width=800 style='width:300pt' noshade style='color:navy' align=left>\r\n"
              "</html>\r\n");
}

} // namespace
} // namespace tarvelo::test
