// The log pane follows the run log model: appends in the default colour, marks in red, and a
// selection that is highlighted only while the pane has the focus.

#include "LogExport.h"
#include "LogView.h"
#include "MainWindow.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <functional>

namespace tarvelo::test {
namespace {

const QString kPrompt = QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。");
const QColor kRed(255, 0, 0);

// Red or not, for each character of a line; "mixed" when the line holds both.
enum class Colour { Default, Red, Mixed, Empty };

Colour LineColour(const app::LogView& view, int line)
{
    const QTextBlock block = view.document()->findBlockByNumber(line);
    bool red = false, plain = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const bool isRed = it.fragment().charFormat().foreground().color() == kRed
            && it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush);
        (isRed ? red : plain) = true;
    }
    if (red && plain)
        return Colour::Mixed;
    return red ? Colour::Red : plain ? Colour::Default : Colour::Empty;
}

// The colour of the last line break: the character just before the end of the text.
bool LastBreakIsRed(const app::LogView& view)
{
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat format = cursor.charFormat();
    return format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color() == kRed;
}

int TextEnd(const app::LogView& view)
{
    return view.document()->characterCount() - 1;
}

class LogPaneTest : public ::testing::Test {
protected:
    RunLogModel model{kPrompt};
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    app::LogView* view = new app::LogView(&window);

    LogPaneTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(view);
        view->Follow(model);
    }
    void AddError(const QString& text) { model.AddError(text); }
};

TEST_F(LogPaneTest, MarkColoursExactlyTheLastLineAndItsBreak)
{
    EXPECT_EQ(view->document()->blockCount(), 2); // the prompt and the empty rest after its break
    model.Add(QStringLiteral("first"));
    EXPECT_FALSE(LastBreakIsRed(*view));
    AddError(QStringLiteral("missing.htm が見つかりません"));

    EXPECT_EQ(LineColour(*view, 0), Colour::Default);
    EXPECT_EQ(LineColour(*view, 1), Colour::Default);
    EXPECT_EQ(LineColour(*view, 2), Colour::Red);
    EXPECT_TRUE(LastBreakIsRed(*view));

    // The next append is in the default colour again, whatever the line before it.
    model.Add(QStringLiteral("next"));
    EXPECT_EQ(LineColour(*view, 2), Colour::Red);
    EXPECT_EQ(LineColour(*view, 3), Colour::Default);
    EXPECT_FALSE(LastBreakIsRed(*view));
    EXPECT_EQ(view->toPlainText(), kPrompt + QStringLiteral("\nfirst\nmissing.htm が見つかりません\nnext\n"));
}

TEST_F(LogPaneTest, MarkCoversOnlyTheLastLineOfAMultiLineOrEmptyText)
{
    struct Row {
        const char* name;
        QString before; // appended first, in the default colour
        QString marked;
        QList<Colour> expected; // for every line after the prompt
    };
    const Row rows[] = {
        {"CR LF in the text (a name holding it): one line, red", {}, "one\r\ntwo", {Colour::Red}},
        {"long lines before do not move the mark",
         QString(5000, u'x'),
         "short",
         {Colour::Default, Colour::Red}},
        {"an empty text adds an empty line", "a", "", {Colour::Default, Colour::Empty}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunLogModel log(kPrompt);
        app::LogView pane;
        pane.Follow(log);
        if (!row.before.isEmpty())
            log.Add(row.before);
        log.Add(row.marked);
        log.MarkLastLineAsError();
        ASSERT_EQ(pane.document()->blockCount(), 2 + int(row.expected.size()));
        for (int i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(LineColour(pane, i + 1), row.expected[i]) << "line " << i + 1;
        EXPECT_TRUE(LastBreakIsRed(pane));
        // The selection runs from the last line's start to the end of the text.
        const QTextBlock last = pane.document()->findBlockByNumber(int(row.expected.size()));
        EXPECT_EQ(pane.selection(), (app::LogView::Selection{last.position(), TextEnd(pane)}));
    }
}

TEST_F(LogPaneTest, MarkingTwiceChangesNothingMore)
{
    AddError(QStringLiteral("bad"));
    const QString text = view->toPlainText();
    const app::LogView::Selection selection = view->selection();
    model.MarkLastLineAsError();
    EXPECT_EQ(view->toPlainText(), text);
    EXPECT_EQ(view->selection(), selection);
    EXPECT_EQ(LineColour(*view, 0), Colour::Default);
    EXPECT_EQ(LineColour(*view, 1), Colour::Red);
}

// A caution turns dark orange with its line break, apart from the red of the problems; the lines
// after it keep the default colour.
TEST_F(LogPaneTest, ACautionTakesAColourOfItsOwn)
{
    const auto foreground = [this](int position) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        const QTextCharFormat format = cursor.charFormat();
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    };
    AddError(QStringLiteral("リンク切れ：a.htm"));
    model.AddCaution(QStringLiteral("見出しがありません"), LogFacts());
    const QTextBlock caution = view->document()->findBlockByNumber(2);
    EXPECT_EQ(caution.text(), QStringLiteral("注意：見出しがありません"));
    EXPECT_EQ(foreground(caution.position() + 1), QColor(0xB3, 0x59, 0x00));
    EXPECT_EQ(foreground(TextEnd(*view)), QColor(0xB3, 0x59, 0x00)); // its line break
    EXPECT_EQ(LineColour(*view, 1), Colour::Red);
    model.Add(QStringLiteral("next"));
    EXPECT_EQ(LineColour(*view, 3), Colour::Default);
}

TEST_F(LogPaneTest, SelectionIsHighlightedOnlyWhileThePaneHasTheFocus)
{
    ASSERT_TRUE(ShowActive(window));
    other->setFocus();
    AddError(QStringLiteral("bad"));
    // The first appended line begins behind the prompt and its break.
    const app::LogView::Selection marked{int(kPrompt.size()) + 1, TextEnd(*view)};
    EXPECT_EQ(view->selection(), marked);
    EXPECT_FALSE(view->textCursor().hasSelection());

    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    EXPECT_EQ(view->textCursor().selectionStart(), marked.anchor);
    EXPECT_EQ(view->textCursor().selectionEnd(), marked.position);

    // Read-only: typing changes nothing.
    const QString text = view->toPlainText();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(view, &key);
    EXPECT_EQ(view->toPlainText(), text);

    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_EQ(view->selection(), marked);

    // An append drops the selection, focus or not: the caret stands at the end.
    model.Add(QStringLiteral("next"));
    EXPECT_EQ(view->selection(), (app::LogView::Selection{TextEnd(*view), TextEnd(*view)}));
    view->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(view->textCursor().hasSelection());
}

TEST_F(LogPaneTest, LongLinesDoNotWrapAndLineBreaksInsideALineKeepOneBlockPerLine)
{
    window.resize(300, 200);
    window.show();
    model.Add(QString(400, u'w'));
    model.Add(QStringLiteral("name\nwith\rbreaks\r\n\u2028\u2029\ufdd0\ufdd1\x1b[2J\t\u202e"));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->document()->blockCount(), model.lineCount() + 1);
    EXPECT_EQ(view->document()->findBlockByNumber(1).layout()->lineCount(), 1);
    EXPECT_TRUE(view->horizontalScrollBar()->maximum() > 0);
    EXPECT_EQ(
        view->document()->findBlockByNumber(2).text(),
        QStringLiteral(
            "name\u240Awith\u240Dbreaks\u240D\u240A<U+2028><U+2029>\uFFFD\uFFFD\u241B[2J\u2409<U+202E>"));
}

// The saved log shows a line as the pane does: one line of the file per log line.
TEST(LogSaved, ControlCharactersAreShownAsInThePane)
{
    RunLogModel lines;
    lines.Add(QStringLiteral("b\r\nc/gian.htmの整形が完了しました。\u202e"));
    lines.AddError(QStringLiteral("リンク切れ：<a\x1b[2J\t>"));
    EXPECT_EQ(QString::fromUtf8(app::LogAsText(lines, {})),
              QStringLiteral("b\u240D\u240Ac/gian.htmの整形が完了しました。<U+202E>\r\n"
                             "リンク切れ：<a\u241B[2J\u2409>\r\n"));
    const QString html = QString::fromUtf8(app::LogAsHtml(lines, {}));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<pre>\r\nb\u240D\u240Ac/gian.htmの整形が完了しました。&lt;U+202E&gt;\r\n"
                       "<span style=\"color:#ff0000\">リンク切れ：&lt;a\u241B[2J\u2409&gt;</span>\r\n")))
        << html.toStdString();
}

// A held pane (as during a run) shows the same text, colours and selection as one that follows
// every change at once, whether its pending changes are shown in one go, in several, or by the
// next handling of events.
TEST(LogPaneHeld, EndsExactlyAsAPaneThatFollowsAtOnce)
{
    using Step = std::function<void(RunLogModel&)>;
    const Step add = [](RunLogModel& m) { m.Add(QStringLiteral("line %1").arg(m.lineCount())); };
    const Step addError = [](RunLogModel& m) { m.AddError(QStringLiteral("bad %1").arg(m.lineCount())); };
    const Step addCrLf = [](RunLogModel& m) { m.AddError(QStringLiteral("one\r\ntwo")); };
    const Step markAgain = [](RunLogModel& m) { m.MarkLastLineAsError(); };
    struct Row {
        const char* name;
        QList<Step> steps;
    };
    const Row rows[] = {
        {"appends only", {add, add, add}},
        {"ends on a mark", {add, addError, add, addError}},
        {"ends on an append after marks", {addError, addError, add}},
        {"a mark twice and a text holding CR LF", {add, addError, markAgain, addCrLf}},
    };
    enum class Show { AtTheEnd, AfterEachStep, ByEvents };
    for (const Row& row : rows) {
        for (const Show show : {Show::AtTheEnd, Show::AfterEachStep, Show::ByEvents}) {
            SCOPED_TRACE(testing::Message() << row.name << ", shown " << int(show));
            RunLogModel followedModel(kPrompt), heldModel(kPrompt);
            app::LogView followed, held;
            followed.Follow(followedModel);
            held.Follow(heldModel);
            held.HoldUpdates(true);
            for (const Step& step : row.steps) {
                step(followedModel);
                step(heldModel);
                if (show == Show::AfterEachStep)
                    held.ShowPending();
            }
            if (show == Show::ByEvents)
                QCoreApplication::processEvents();
            else
                held.HoldUpdates(false);

            EXPECT_EQ(held.toPlainText(), followed.toPlainText());
            for (int line = 0; line < followedModel.lineCount(); ++line)
                EXPECT_EQ(LineColour(held, line), LineColour(followed, line)) << "line " << line;
            EXPECT_EQ(LastBreakIsRed(held), LastBreakIsRed(followed));
            EXPECT_EQ(held.selection(), followed.selection());
        }
    }
}

TEST(LogPaneInWindow, ThePaneShowsTheWindowsLog)
{
    TempDir dir;
    MainWindow form(dir.path());
    form.Log().Add(QStringLiteral("a"));
    form.Log().AddError(QStringLiteral("b\r\nc"));
    EXPECT_EQ(form.LogModel().lineCount(), 3);
    EXPECT_EQ(Find<app::LogView>(form, "logView")->toPlainText(),
              kPrompt + QStringLiteral("\na\nb\u240D\u240Ac\n"));
    EXPECT_EQ(LineColour(*Find<app::LogView>(form, "logView"), 1), Colour::Default);
    EXPECT_EQ(LineColour(*Find<app::LogView>(form, "logView"), 2), Colour::Red);
}

} // namespace
} // namespace tarvelo::test
