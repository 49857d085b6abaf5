// Reading a long log while it runs and after: the pane follows new lines only at the bottom, goes
// from one red line to the next, shows the problems alone, and the saved and copied log carry the
// run's date and time, the red lines' reasons and the run's sum.

#include "LogExport.h"
#include "LogSaveDialog.h"
#include "LogView.h"
#include "MainWindow.h"
#include "WindowTestSupport.h"
#include "support/FixedClock.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tarvelo::test {
namespace {

const QString kPrompt = QStringLiteral("ここにgian.htmをドラッグ＆ドロップしてください。");

// A broken local link, as the link check logs it (the reason the tool tip shows).
LogFacts Broken(const QString& link)
{
    LogFacts facts;
    facts.kind = LogKind::Broken;
    facts.link = link;
    facts.reason = BrokenReason::NotFound;
    return facts;
}

void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&widget, &release);
}

// A pane of a few lines' height in a window with another control to take the focus.
class LogReading : public ::testing::Test {
protected:
    RunLogModel model{kPrompt};
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    app::LogView* view = new app::LogView(&window);

    LogReading()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(view);
        window.resize(400, 200);
        view->Follow(model);
    }
    // Lines "line 1", "line 2", ...; the ones in `red` are broken links.
    void AddLines(int count, const QList<int>& red = {})
    {
        for (int i = 0; i < count; ++i) {
            const int n = model.lineCount();
            if (red.contains(n))
                model.AddError(QStringLiteral("リンク切れ：page%1.htm").arg(n),
                               Broken(QStringLiteral("page%1.htm").arg(n)));
            else
                model.Add(QStringLiteral("line %1").arg(n));
        }
        QCoreApplication::processEvents();
    }
    // The line at the top of the view.
    int TopLine() const { return view->cursorForPosition(QPoint(2, 2)).blockNumber(); }
    int SelectedLine() const
    {
        const app::LogView::Selection s = view->selection();
        return view->document()->findBlock(std::min(s.anchor, s.position)).blockNumber();
    }
    // The line is selected whole (with its break) and lies inside the view.
    void ExpectSelectedInView(int line) const
    {
        const QTextBlock block = view->document()->findBlockByNumber(line);
        const app::LogView::Selection s = view->selection();
        EXPECT_EQ(std::min(s.anchor, s.position), block.position());
        EXPECT_EQ(std::max(s.anchor, s.position), block.position() + block.length());
        const int top = TopLine();
        const int shown = view->viewport()->height() / view->fontMetrics().lineSpacing();
        EXPECT_GE(line, top);
        EXPECT_LT(line, top + shown) << "line " << line << " is out of view";
    }
    QAction* MenuAction(QMenu& menu, const char* name)
    {
        return menu.findChild<QAction*>(QLatin1String(name));
    }
};

TEST_F(LogReading, FollowsNewLinesOnlyWhileAtTheBottom)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held, as during a run" : "following every change");
        model.Clear();
        model.Add(kPrompt);
        ASSERT_TRUE(ShowActive(window));
        view->HoldUpdates(held);
        AddLines(100);
        QScrollBar* bar = view->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum());

        // At the bottom a red line is selected and in view, as always.
        AddLines(1, {model.lineCount()});
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(SelectedLine(), model.lineCount() - 1);

        // Scrolled up, with a line of its own selected: lines and marks arrive, nothing moves.
        view->setFocus();
        bar->setValue(20);
        QTextCursor chosen(view->document()->findBlockByNumber(25));
        chosen.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        view->setTextCursor(chosen);
        bar->setValue(20);
        const app::LogView::Selection selection = view->selection();
        AddLines(30, {model.lineCount() + 3});
        view->ShowPending();
        EXPECT_EQ(bar->value(), 20);
        EXPECT_EQ(view->selection(), selection);
        EXPECT_EQ(view->document()->blockCount(), model.lineCount() + 1);

        // Back at the bottom, it follows again.
        bar->setValue(bar->maximum());
        AddLines(10);
        view->ShowPending();
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(view->selection().position, view->document()->characterCount() - 1);
        view->HoldUpdates(false);
    }
}

TEST_F(LogReading, GoesFromOneRedLineToTheNextByKeyAndMenu)
{
    ASSERT_TRUE(ShowActive(window));
    AddLines(80, {5, 40, 70});
    view->setFocus();
    {
        std::unique_ptr<QMenu> menu(view->CreateContextMenu());
        EXPECT_EQ(MenuAction(*menu, "nextProblemAction")->text(), QStringLiteral("次の問題へ(&N)\tF8"));
        EXPECT_EQ(MenuAction(*menu, "previousProblemAction")->text(),
                  QStringLiteral("前の問題へ(&P)\tShift+F8"));
    }
    enum class By { F8, ShiftF8, NextEntry, PreviousEntry };
    struct Step {
        const char* name;
        By by;
        int expected;
    };
    const Step steps[] = {
        {"from the end, F8 goes to the first", By::F8, 5},
        {"F8", By::F8, 40},
        {"the menu's next", By::NextEntry, 70},
        {"F8 past the last goes around", By::F8, 5},
        {"Shift+F8 before the first goes around", By::ShiftF8, 70},
        {"the menu's previous", By::PreviousEntry, 40},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.by == By::F8 || step.by == By::ShiftF8) {
            PressKey(*view, Qt::Key_F8, step.by == By::ShiftF8 ? Qt::ShiftModifier : Qt::NoModifier);
        } else {
            std::unique_ptr<QMenu> menu(view->CreateContextMenu());
            MenuAction(*menu, step.by == By::NextEntry ? "nextProblemAction" : "previousProblemAction")
                ->trigger();
        }
        ExpectSelectedInView(step.expected);
    }
    // Moving to a red line leaves the bottom: new lines do not take the clerk away from it.
    AddLines(20);
    ExpectSelectedInView(40);
}

TEST_F(LogReading, WithoutRedLinesTheEntriesAreOffAndTheKeysDoNothing)
{
    AddLines(10);
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    EXPECT_FALSE(MenuAction(*menu, "nextProblemAction")->isEnabled());
    EXPECT_FALSE(MenuAction(*menu, "previousProblemAction")->isEnabled());
    const app::LogView::Selection before = view->selection();
    PressKey(*view, Qt::Key_F8);
    EXPECT_EQ(view->selection(), before);
}

TEST_F(LogReading, ProblemsOnlyShowsTheRedLinesAsTheyComeAndThenEverythingAtTheSamePlace)
{
    ASSERT_TRUE(ShowActive(window));
    QList<int> red;
    for (int line = 1; line < 60; line += 3)
        red.append(line);
    AddLines(59, red);
    view->verticalScrollBar()->setValue(26); // reading, the caret (at the end) out of view
    ASSERT_EQ(TopLine(), 26);

    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    QAction* problemsOnly = MenuAction(*menu, "problemsOnlyAction");
    EXPECT_EQ(problemsOnly->text(), QStringLiteral("問題と注意だけを表示(&E)"));
    EXPECT_TRUE(problemsOnly->isCheckable());
    EXPECT_FALSE(problemsOnly->isChecked());
    problemsOnly->trigger();
    EXPECT_TRUE(view->ProblemsOnly());
    EXPECT_EQ(TopLine(), 28); // the first red line from the top one on

    // New lines keep coming in, held as during a run or not: only the red ones show.
    view->HoldUpdates(true);
    AddLines(20, {70});
    view->HoldUpdates(false);
    AddLines(5, {82});
    QList<int> shown;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        if (block.isVisible() && block.blockNumber() < model.lineCount())
            shown.append(block.blockNumber());
    EXPECT_EQ(shown, (red + QList<int>{70, 82}));
    menu.reset(view->CreateContextMenu());
    EXPECT_TRUE(MenuAction(*menu, "problemsOnlyAction")->isChecked());

    // The keys go from problem to problem; turned off, the one gone to stays in view.
    view->setFocus();
    PressKey(*view, Qt::Key_F8, Qt::ShiftModifier);
    PressKey(*view, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(SelectedLine(), 70);
    MenuAction(*menu, "problemsOnlyAction")->trigger();
    EXPECT_FALSE(view->ProblemsOnly());
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        EXPECT_TRUE(block.isVisible()) << block.blockNumber();
    ExpectSelectedInView(70);

    // With nothing chosen in view, the top line stays on top.
    view->ShowProblemsOnly(true);
    view->verticalScrollBar()->setValue(2); // red lines 7, 10, ... on top
    view->ShowProblemsOnly(false);
    EXPECT_EQ(TopLine(), 7);
    // At the bottom, it stays at the bottom.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->ShowProblemsOnly(true);
    EXPECT_TRUE(view->AtBottom());
}

// A caution is read as a problem is: F8 goes to it, the view of the problems and cautions shows
// it, its tool tip tells its reason, and the copied log carries the reason under it, the line in
// its own colour.
TEST_F(LogReading, CautionsAreGoneToShownAndCopiedAsProblemsAre)
{
    ASSERT_TRUE(ShowActive(window));
    AddLines(10, {3});
    const int caution = model.lineCount();
    model.AddCaution(QStringLiteral("画像が見つかりません：zu.png"), Broken(QStringLiteral("zu.png")));
    AddLines(10, {15});
    ASSERT_EQ(model.lines()[caution].text, QStringLiteral("注意：画像が見つかりません：zu.png"));

    view->setFocus();
    QList<int> visited;
    for (int i = 0; i < 3; ++i) {
        PressKey(*view, Qt::Key_F8);
        visited.append(SelectedLine());
    }
    EXPECT_EQ(visited, (QList<int>{3, caution, 15}));
    EXPECT_EQ(view->ToolTipForLine(caution), QStringLiteral("ファイルが見つかりません"));
    EXPECT_EQ(view->ToolTipForLine(caution + 1), QString());

    view->ShowProblemsOnly(true);
    QList<int> shown;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        if (block.isVisible() && block.blockNumber() < model.lineCount())
            shown.append(block.blockNumber());
    EXPECT_EQ(shown, (QList<int>{3, caution, 15}));
    view->ShowProblemsOnly(false);

    const QList<app::LogPiece> pieces = app::LogPieces(model, {}, caution, caution + 1);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[1].text, QStringLiteral("　　└ 理由：ファイルが見つかりません"));
    EXPECT_TRUE(app::PiecesAsHtml(pieces).contains(
        QStringLiteral("<span style=\"color:#b35900\">注意：画像が見つかりません：zu.png</span>\r\n"
                       "<span style=\"color:#606060\">")));
}

TEST_F(LogReading, ShiftF10AndTheMenuKeyOpenTheMenuAtTheCaretsLine)
{
    ASSERT_TRUE(ShowActive(window));
    AddLines(40, {12});
    view->setFocus();
    PressKey(*view, Qt::Key_F8); // the caret to line 12
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Row rows[] = {
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
        {"the menu key", Qt::Key_Menu, Qt::NoModifier},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PressKey(*view, row.key, row.modifiers);
        QMenu* menu = view->OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_NE(MenuAction(*menu, "copyAction"), nullptr);
        const QRect caret = view->cursorRect();
        const QPoint at = view->viewport()->mapFromGlobal(menu->pos());
        EXPECT_NEAR(at.y(), caret.bottom(), view->fontMetrics().lineSpacing()) << "opened at " << at.y();
        menu->close();
        QCoreApplication::processEvents();
    }
    // F10 alone is the system's (the menu bar's), not the pane's.
    PressKey(*view, Qt::Key_F10);
    EXPECT_EQ(view->OpenMenu(), nullptr);
}

// With the focus, a frame in the selection colour lines the pane (and the caret shows).
TEST_F(LogReading, TheFocusIsSeenInThePane)
{
    ASSERT_TRUE(ShowActive(window));
    AddLines(30);
    auto edgeColour = [&] {
        const QImage image = view->viewport()->grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    };
    other->setFocus();
    EXPECT_EQ(edgeColour(), view->palette().color(QPalette::Base));
    view->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edgeColour(), view->palette().color(QPalette::Highlight));
    EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

// Copying: inside a line as it stands; across lines with the red lines' reasons.
TEST_F(LogReading, CopyCarriesTheReasonsOfTheRedLinesInTheSelection)
{
    AddLines(4, {2});
    const QString reason = QStringLiteral("　　└ 理由：ファイルが見つかりません");
    auto select = [&](int fromLine, int fromColumn, int toLine, int toColumn) {
        QTextCursor cursor(view->document());
        cursor.setPosition(view->document()->findBlockByNumber(fromLine).position() + fromColumn);
        cursor.setPosition(view->document()->findBlockByNumber(toLine).position() + toColumn,
                           QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    };
    struct Row {
        const char* name;
        int fromLine, fromColumn, toLine, toColumn;
        QString expected;
    };
    const Row rows[] = {
        {"a link inside a red line", 2, 6, 2, 15, QStringLiteral("page2.htm")},
        {"whole lines", 1, 0, 4, 0,
         QStringLiteral("line 1\nリンク切れ：page2.htm\n") + reason + QStringLiteral("\nline 3\n")},
        {"from inside one line into another", 1, 5, 2, 5, QStringLiteral("1\nリンク切れ\n") + reason + u'\n'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::clipboard()->clear();
        select(row.fromLine, row.fromColumn, row.toLine, row.toColumn);
        PressKey(*view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.expected);
    }
    // The menu's copy is the same, and a selection of everything is the saved log.
    view->selectAll();
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    MenuAction(*menu, "copyAction")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().replace(u'\n', QStringLiteral("\r\n")),
              QString::fromUtf8(app::LogAsText(model, view->Runs())));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->html().contains(
        QStringLiteral("<span style=\"color:#ff0000\">リンク切れ：page2.htm</span>")));
}

TEST(LogFileName, TheDateIsOfferedAndAMissingEndingFollowsTheType)
{
    EXPECT_EQ(app::OfferedLogFileName(QDate(2026, 12, 18)), QStringLiteral("ログ_2026-12-18.txt"));
    using Type = app::LogFileType;
    struct Row {
        const char* name;
        QString chosen;
        Type type;
        QString expected;
    };
    const Row rows[] = {
        {"no ending, text", QStringLiteral("/d/ログ"), Type::Text, QStringLiteral("/d/ログ.txt")},
        {"no ending, HTML", QStringLiteral("/d/ログ"), Type::Html, QStringLiteral("/d/ログ.html")},
        {"a date with dots is no ending", QStringLiteral("/d/ログ_2026.12.18"), Type::Html,
         QStringLiteral("/d/ログ_2026.12.18.html")},
        {"an ending of the other type is kept", QStringLiteral("/d/log.TXT"), Type::Html,
         QStringLiteral("/d/log.TXT")},
        {".htm is kept", QStringLiteral("/d/log.htm"), Type::Text, QStringLiteral("/d/log.htm")},
        {"any file: as typed", QStringLiteral("/d/log"), Type::Any, QStringLiteral("/d/log")},
        {"a folder with a dot", QStringLiteral("/d.txt/log"), Type::Text, QStringLiteral("/d.txt/log.txt")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(app::LogFileNameForType(row.chosen, row.type), row.expected) << row.name;
}

// The window's saved log after a real run with a broken link.
class LogSaving : public ::testing::Test {
protected:
    TempDir settings;
    TempDir docs;
    TempDir out;
    MainWindow form{settings.path()};
    QString stateFile = out.path(QStringLiteral("state/window.ini"));
    QString seenFolder;
    QString seenName;
    FixedClock clock;

    LogSaving()
    {
        clock.now = QDateTime(QDate(2026, 12, 18), QTime(9, 30, 12));
        form.SetClock(&clock);
        form.RememberPlaceIn(stateFile);
        docs.write(QStringLiteral("gian.htm"),
                   "<html>\r\n<p><a href=\"missing.htm\">x</a></p>\r\n</html>\r\n");
        RunDrop(form, {docs.path(QStringLiteral("gian.htm"))});
    }
    ~LogSaving() override { app::DialogRunner::SetAnswerer({}); }
    // Saves through the dialog: the type chosen, then the name typed into its box.
    void Save(const QString& typed, const QString& filter = QString())
    {
        app::DialogRunner::SetAnswerer([&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(files, nullptr);
            if (!files)
                return int(QDialog::Rejected);
            seenFolder = files->directory().absolutePath();
            seenName = files->selectedFiles().value(0);
            if (!filter.isEmpty()) {
                files->selectNameFilter(filter);
                Q_EMIT files->filterSelected(filter);
            }
            if (!typed.isEmpty())
                files->selectFile(typed);
            return int(QDialog::Accepted);
        });
        Find<app::LogView>(form, "logView")->ShowPending();
        form.SaveLogAs();
    }
    QStringList LogLines() const
    {
        QStringList lines;
        for (const LogLine& line : form.LogModel().lines())
            lines.append(line.text.toString());
        return lines;
    }
};

TEST_F(LogSaving, TextAndHtmlCarryTheRunsDateTheReasonsAndTheSummary)
{
    const QString summary = Find<QLabel>(form, "statusLine")->text();
    ASSERT_TRUE(summary.startsWith(QStringLiteral("完了："))) << summary.toStdString();
    const QString red = QStringLiteral("リンク切れ：missing.htm");
    const int redLine = int(LogLines().indexOf(red));
    ASSERT_GT(redLine, 0);

    Save(out.path(QStringLiteral("log.txt")));
    const QStringList text
        = QString::fromUtf8(out.read(QStringLiteral("log.txt"))).split(QStringLiteral("\r\n"));
    // The prompt, the run's start, its lines as they are with the reason under the red one, the sum.
    EXPECT_EQ(text.first(), kPrompt);
    EXPECT_EQ(text[1], QStringLiteral("【実行開始 2026-12-18 09:30:12】"));
    EXPECT_EQ(text[redLine + 1], red);
    EXPECT_EQ(text[redLine + 2], QStringLiteral("　　└ 理由：ファイルが見つかりません"));
    EXPECT_EQ(text[text.size() - 2], QStringLiteral("【") + summary + QStringLiteral("】"));
    EXPECT_EQ(text.last(), QString()); // the file ends with a line end
    QStringList logged = text.mid(0, text.size() - 2);
    logged.removeAt(redLine + 2);
    logged.removeAt(1);
    EXPECT_EQ(logged, LogLines()); // the log's own lines, exactly

    // HTML: chosen as the type, the name typed without an ending.
    Save(out.path(QStringLiteral("ログ")), QStringLiteral("HTML (*.html *.htm)"));
    const QString html = QString::fromUtf8(out.read(QStringLiteral("ログ.html")));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>") + text[1] + QStringLiteral("</b>\r\n")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<span style=\"color:#ff0000\">") + red
        + QStringLiteral(
            "</span>\r\n<span style=\"color:#606060\">　　└ 理由：ファイルが見つかりません</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>【") + summary.toHtmlEscaped() + QStringLiteral("】</b>")));
}

TEST_F(LogSaving, TheDialogOffersADatedNameAndRemembersItsFolderInTheStateFile)
{
    out.mkdir(QStringLiteral("logs"));
    Save(out.path(QStringLiteral("logs/log.txt")));
    EXPECT_EQ(QFileInfo(seenName).fileName(), QStringLiteral("ログ_2026-12-18.txt")); // the run's date
    EXPECT_TRUE(QFileInfo::exists(out.path(QStringLiteral("logs/log.txt"))));
    EXPECT_EQ(QDir(app::RememberedLogFolder(stateFile)), QDir(out.path(QStringLiteral("logs"))));
    EXPECT_FALSE(QFileInfo::exists(settings.path(QStringLiteral("set.ini")))); // never the settings

    Save(QString());
    EXPECT_EQ(QDir(seenFolder), QDir(out.path(QStringLiteral("logs"))));
    // The window's place is kept beside it when the window closes.
    form.close();
    EXPECT_EQ(QDir(app::RememberedLogFolder(stateFile)), QDir(out.path(QStringLiteral("logs"))));
    EXPECT_TRUE(QSettings(stateFile, QSettings::IniFormat).contains(QStringLiteral("window/width")));
}

TEST(LogSaveOffer, BeforeAnyRunTheNameCarriesTodaysDate)
{
    TempDir settings;
    MainWindow form(settings.path());
    FixedClock clock;
    clock.now = QDateTime(QDate(2027, 1, 4), QTime(8, 0));
    form.SetClock(&clock);
    QString offered;
    app::DialogRunner::SetAnswerer([&offered](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog))
            offered = QFileInfo(files->selectedFiles().value(0)).fileName();
        return int(QDialog::Rejected);
    });
    form.SaveLogAs();
    app::DialogRunner::SetAnswerer({});
    EXPECT_EQ(offered, QStringLiteral("ログ_2027-01-04.txt"));
}

TEST_F(LogSaving, ChoosingTheOtherTypeChangesTheEndingInTheNameBox)
{
    app::DialogRunner::SetAnswerer([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        files->setDirectory(out.path());
        auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(types, nullptr);
        EXPECT_NE(name, nullptr);
        if (!types || !name)
            return int(QDialog::Rejected);
        EXPECT_TRUE(name->text().endsWith(QStringLiteral(".txt")));
        // HTML, picked as the clerk picks it.
        types->setCurrentIndex(1);
        Q_EMIT types->activated(1);
        Q_EMIT types->textActivated(types->currentText());
        EXPECT_TRUE(name->text().endsWith(QStringLiteral(".html"))) << name->text().toStdString();
        return int(QDialog::Accepted);
    });
    form.SaveLogAs();
    const QString offered
        = app::OfferedLogFileName(Find<app::LogView>(form, "logView")->Runs().constLast().started.date());
    const QString saved = offered.chopped(4) + QStringLiteral(".html");
    EXPECT_TRUE(QString::fromUtf8(out.read(saved)).startsWith(QStringLiteral("<!DOCTYPE html>")));
}

} // namespace
} // namespace tarvelo::test
