// What the window keeps: the log (saved as text or HTML, cleared), its size limits, and Qt's own
// Japanese texts.

#include "LogExport.h"
#include "LogView.h"
#include "MainWindow.h"
#include "QtTranslations.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include "text/Errors.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTranslator>

namespace tarvelo::test {
namespace {

// Keeps a window's log to the rules for saving, clearing and showing it, working mostly through
// the log pane's context menu. The fixture seeds a window's log without running a job; the tests
// build a menu, trigger its entries and compare the written file or the pane's text. Save dialogs
// are answered by a callback set beforehand, so it must be in place before the save entry is
// triggered. The remaining tests use no fixture: one measures the window's layout at two sizes,
// the other installs and removes Qt's translator.
class LogKeeping : public ::testing::Test {
protected:
    TempDir settings;
    TempDir out;
    DialogAnswers dialogs;
    // Built from the path of settings, so it has to be declared after it; members are destroyed in
    // reverse, so the window also goes before its folder.
    MainWindow form{settings.path()};

    LogKeeping()
    {
        // A log with a red line, a line with markup characters and an empty one.
        RunLog& log = form.Log();
        // Holds the characters HTML must escape: the HTML row expects &lt;, &amp; and &quot;, the
        // text row the line as it is.
        log.Add(QStringLiteral("<a> & \"b\""));
        log.AddError(QStringLiteral("リンク切れ：http://127.0.0.1/x"));
        log.Add(QString());
    }
    // The action belongs to the menu, so the pointer dies when the menu is reset. An unknown name
    // gives null, and the callers dereference the result at once.
    QAction* Action(QMenu& menu, const char* name) { return menu.findChild<QAction*>(QLatin1String(name)); }
    // Chooses this file in every save dialog from now on (in place of the fixture's answerer).
    void ChooseFile(const QString& file)
    {
        // Kept in a member because the callback runs only when a dialog opens, after the argument
        // may be gone.
        chosen_ = file;
        app::DialogRunner::SetAnswerer([this](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(files, nullptr);
            // EXPECT_NE records the failure but goes on, so the null case still has to leave here.
            // Both returns are cast to int so that the lambda has one return type.
            if (!files)
                return int(QDialog::Rejected);
            seenTitle = files->windowTitle();
            files->selectFile(chosen_);
            return int(QDialog::Accepted);
        });
    }
    QString seenTitle;

private:
    QString chosen_;
};

TEST_F(LogKeeping, TheMenuIsJapaneseAndKeepingWaitsForTheRunToEnd)
{
    std::unique_ptr<QMenu> menu(Find<app::LogView>(form, "logView")->CreateContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("コピー(&C)"), QStringLiteral("すべて選択(&A)"),
                           QStringLiteral("次の問題へ(&N)\tF8"), QStringLiteral("前の問題へ(&P)\tShift+F8"),
                           QStringLiteral("問題と注意だけを表示(&E)"), QStringLiteral("ログを保存(&S)…"),
                           QStringLiteral("ログを消去(&L)")}));
    EXPECT_FALSE(Action(*menu, "copyAction")->isEnabled()); // nothing selected
    Action(*menu, "selectAllAction")->trigger();
    // The entry's state is read from a freshly built menu, after the selection has changed.
    menu.reset(Find<app::LogView>(form, "logView")->CreateContextMenu());
    EXPECT_TRUE(Action(*menu, "copyAction")->isEnabled());
    EXPECT_TRUE(Action(*menu, "saveAction")->isEnabled());

    Find<app::LogView>(form, "logView")->SetKeepingAllowed(false); // as while a run goes on
    menu.reset(Find<app::LogView>(form, "logView")->CreateContextMenu());
    EXPECT_FALSE(Action(*menu, "saveAction")->isEnabled());
    EXPECT_FALSE(Action(*menu, "clearAction")->isEnabled());
}

TEST_F(LogKeeping, SavesUtf8TextOrHtmlWithTheRedLinesRed)
{
    struct Row {
        const char* name;
        const char* file;
        QByteArray expected;
    };
    const QByteArray prompt = MainWindow::kLogPrompt.toUtf8();
    // Each log line ends with CRLF, the empty one too, so the text ends with two: one closes the
    // red line, the other is the empty line. The capitals in log.HTML check that the ending is
    // matched whatever its case.
    const Row rows[] = {
        {"text", "log.txt",
         prompt + "\r\n<a> & \"b\"\r\n" + QStringLiteral("リンク切れ：http://127.0.0.1/x").toUtf8()
             + "\r\n\r\n"},
        {"html", "log.HTML",
         "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>"
             + QStringLiteral("Tarvelo のログ").toUtf8() + "</title>\r\n</head>\r\n<body>\r\n<pre>\r\n"
             + prompt + "\r\n&lt;a&gt; &amp; &quot;b&quot;\r\n<span style=\"color:#ff0000\">"
             + QStringLiteral("リンク切れ：http://127.0.0.1/x").toUtf8()
             + "</span>\r\n\r\n</pre>\r\n</body>\r\n</html>\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChooseFile(out.path(QString::fromLatin1(row.file)));
        std::unique_ptr<QMenu> menu(Find<app::LogView>(form, "logView")->CreateContextMenu());
        Action(*menu, "saveAction")->trigger();
        EXPECT_EQ(seenTitle, QStringLiteral("ログを保存"));
        EXPECT_EQ(out.read(QString::fromLatin1(row.file)), row.expected);
    }
    // The callback captures this fixture, so it is taken out before the fixture is destroyed.
    app::DialogRunner::SetAnswerer({});
}

TEST_F(LogKeeping, AFileThatCannotBeWrittenIsNamedInTheErrorBox)
{
    // A plain file stands where the target needs a folder, so the write fails whatever rights the
    // user running the test has.
    out.write(QStringLiteral("file"), "");
    const QString target = out.path(QStringLiteral("file/log.txt"));
    // Without this check the try block below would pass silently if nothing were thrown; that
    // block is there to read the message.
    EXPECT_THROW(app::SaveLogFile(target, form.LogModel()), Exception);
    try {
        app::SaveLogFile(target, form.LogModel());
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QDir::toNativeSeparators(target) + QStringLiteral(" に書き込めません"));
    }
}

TEST_F(LogKeeping, ClearingLeavesThePromptLine)
{
    std::unique_ptr<QMenu> menu(Find<app::LogView>(form, "logView")->CreateContextMenu());
    Action(*menu, "clearAction")->trigger();
    EXPECT_EQ(form.LogModel().lineCount(), 1);
    // The pane's text ends with a break after the last line, so the next line added starts on a
    // line of its own.
    EXPECT_EQ(Find<app::LogView>(form, "logView")->toPlainText(), MainWindow::kLogPrompt + u'\n');
    form.Log().Add(QStringLiteral("次"));
    EXPECT_EQ(Find<app::LogView>(form, "logView")->toPlainText(),
              MainWindow::kLogPrompt + QStringLiteral("\n次\n"));
}

TEST(WindowLimits, EverythingShowsAtTheSmallestSizeAndTheNoteFitsAtTheDesignedOne)
{
    TempDir dir;
    MainWindow form(dir.path());
    form.show();
    EXPECT_EQ(form.size(),
              QSize(MainWindow::kDesignedWidth, MainWindow::kDesignedHeight + form.MenuBarHeight()));
    EXPECT_LE(Find(form, "backupWarning")->geometry().right(), MainWindow::kDesignedWidth - 8);
    EXPECT_LE(Find(form, "stopButton")->geometry().right(), MainWindow::kDesignedWidth - 8);

    // Far below the minimum, so Qt clamps the size to minimumSize(); the width stays the designed
    // one and only the height can shrink.
    form.resize(10, 10);
    EXPECT_EQ(form.size(), form.minimumSize());
    EXPECT_EQ(form.width(), MainWindow::kDesignedWidth);
    // Three lines of the log still show, and every control stays inside the window.
    EXPECT_GE(Find(form, "logView")->height(), 3 * Find(form, "logView")->fontMetrics().lineSpacing());
    // Direct children only: their geometry is in the window's own coordinates and can be compared
    // with its rect, unlike that of nested widgets.
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible())
            continue;
        EXPECT_TRUE(form.rect().contains(control->geometry())) << control->objectName().toStdString();
        if (control != Find(form, "logView") && control != Find(form, "menuBar")) { // the bar is above it
            EXPECT_GE(control->y(), Find(form, "logView")->geometry().bottom())
                << control->objectName().toStdString();
        }
    }
}

TEST(QtTranslationsTest, JapaneseOnlyUnderAJapaneseLocale)
{
    EXPECT_EQ(app::InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::English)), nullptr);
    QTranslator* translator
        = app::InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Japanese));
    // Whether the translations exist depends on the Qt installation, so their absence skips the
    // test instead of failing it.
    if (!translator)
        GTEST_SKIP() << "Qt's Japanese translations are not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    // The translator acts on the whole application; left installed, it would change Qt's texts for
    // later tests in the same process. The caller deletes it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
} // namespace tarvelo::test
