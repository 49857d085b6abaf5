// Drops on the window run the intake on the run's thread; a drop or a close while a job waits
// on the web waits for the job, or stops it.

#include "MainWindow.h"
#include "MessageBoxes.h"
#include "SettingsPanel.h"
#include "WindowTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include "web/WebProbe.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <condition_variable>
#include <mutex>

namespace tarvelo::test {
namespace {

using namespace tarvelo::app;

const QString kStarted = QStringLiteral("の整形を開始します。");
const QString kDone = QStringLiteral("の整形が完了しました。");
const QString kWebCheck = QStringLiteral("外部リンクチェック中…");

QByteArray Document(const QStringList& links = {})
{
    QString html = QStringLiteral("<html>\r\n<body>\r\n<p>議案本文</p>\r\n");
    for (const QString& link : links)
        html += QStringLiteral("<p><a href=\"%1\">リンク</a></p>\r\n").arg(link);
    html += QStringLiteral("</body>\r\n</html>\r\n");
    return Sjis(html);
}

// A web probe that never leaves the machine: every address answers, but the first probe waits
// until the test lets it go (or the run is stopped), so that the test acts while a job waits on
// the web.
class HoldingProbe : public WebProbe {
public:
    bool Get(const QString&) override
    {
        std::unique_lock lock(mutex_);
        if (!first_) {
            first_ = true;
            waiting_ = true;
            changed_.wait(lock, [&] { return released_; });
            waiting_ = false;
        }
        return true;
    }
    void CancelPending() override { Release(); }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool Waiting()
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool first_ = false;
    bool waiting_ = false;
    bool released_ = false;
};

class DropTest : public ::testing::Test {
protected:
    TempDir settings;
    TempDir docs;
    DialogAnswers dialogs;
    HoldingProbe probe;
    MainWindow form{settings.path()};

    DropTest() { form.SetProbe(&probe); }

    QString NativePath(const QString& relative) const
    {
        return QDir::toNativeSeparators(docs.path(relative));
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (const auto& line : form.LogModel().lines())
            lines.append(line.text.toString());
        return lines;
    }
    qsizetype IndexOf(const QString& line) const { return Lines().indexOf(line); }
};

TEST_F(DropTest, IntakeRulesApplyToTheDroppedItemsInDropOrder)
{
    docs.write(QStringLiteral("notes.htm"), Document());
    docs.write(QStringLiteral("b/gian.htm"), Document());
    docs.write(QStringLiteral("a/gian.htm"), Document());
    docs.write(QStringLiteral("a/GIAN.HTM"), Document());

    // One file alone is formatted whatever its name.
    DropPathsAndWait(form, {docs.path(QStringLiteral("notes.htm"))});
    EXPECT_GE(IndexOf(NativePath(QStringLiteral("notes.htm")) + kDone), 0);

    // Several items: folders are walked, files count only when named gian.htm; drop order holds.
    const qsizetype before = Lines().size();
    DropPathsAndWait(form,
                     {docs.path(QStringLiteral("b")), docs.path(QStringLiteral("notes.htm")),
                      docs.path(QStringLiteral("a")) + u'/'});
    const QStringList added = Lines().mid(before);
    QStringList started;
    for (const QString& line : added)
        if (line.endsWith(kStarted))
            started.append(line.chopped(kStarted.size()));
    EXPECT_EQ(
        started,
        (QStringList{NativePath(QStringLiteral("b/gian.htm")), NativePath(QStringLiteral("a/gian.htm"))}));
    EXPECT_EQ(Lines().first(), MainWindow::kLogPrompt);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DropTest, ItemsThatAreNotLocalFilesAreLeftOut)
{
    // What remains is one file alone: formatted whatever its name.
    const QString doc = docs.write(QStringLiteral("notes.htm"), Document());
    DropUrls(form, {QUrl(QStringLiteral("https://tarvelo.example.org/gian.htm")), QUrl::fromLocalFile(doc)});
    ASSERT_TRUE(WaitForRunEnd(form));
    EXPECT_EQ(Lines().mid(1, 2),
              (QStringList{QDir::toNativeSeparators(doc) + kStarted, QDir::toNativeSeparators(doc) + kDone}));
}

TEST_F(DropTest, ADropWhileAJobWaitsOnTheWebWaitsForTheJob)
{
    const QString outer = docs.write(QStringLiteral("outer/gian.htm"),
                                     Document({QStringLiteral("http://127.0.0.1:9/one.htm"),
                                               QStringLiteral("http://127.0.0.1:9/two.htm")}));
    const QString inner = docs.write(QStringLiteral("inner/notes.htm"), Document());
    QMimeData innerDrop;
    innerDrop.setUrls({QUrl::fromLocalFile(inner)});
    DropPaths(form, {outer});
    ASSERT_TRUE(WaitFor([&] { return probe.Waiting(); }));
    PostDrop(form, innerDrop);
    ASSERT_TRUE(WaitFor([&] { return form.WaitingDrops() == 1; }));
    probe.Release();
    ASSERT_TRUE(WaitForRunEnd(form));

    const qsizetype outerDone = IndexOf(QDir::toNativeSeparators(outer) + kDone);
    const qsizetype innerStart = IndexOf(QDir::toNativeSeparators(inner) + kStarted);
    ASSERT_GE(outerDone, 0);
    ASSERT_GE(innerStart, 0);
    // The drop waited until the outer job had closed its block of lines (after the note that it
    // links to no workbook).
    EXPECT_EQ(innerStart, outerDone + 3);
    EXPECT_FALSE(form.JobRunning());
}

// A close while a job waits on the web asks about the run first, with the documents done of
// those counted: いいえ keeps the window and the run; はい stops the run as 中止 does, and only
// then asks about the settings, whose answer decides as it always does; the window goes once the
// run has ended, the document in hand written whole.
TEST_F(DropTest, ACloseDuringARunAsksAboutTheRunFirstThenAboutTheSettings)
{
    struct Row {
        const char* name;
        QList<DialogResult> answers; // to the run question, then to the settings prompt
        bool closes;
        bool saved;
    };
    const Row rows[] = {
        {"no: the run goes on", {DialogResult::No}, false, false},
        {"yes, then save", {DialogResult::Yes, DialogResult::Yes}, true, true},
        {"yes, then do not save", {DialogResult::Yes, DialogResult::No}, true, false},
        {"yes, then cancel: stopped, the window stays",
         {DialogResult::Yes, DialogResult::Cancel},
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir rowSettings;
        HoldingProbe rowProbe;
        MainWindow window(rowSettings.path());
        window.SetProbe(&rowProbe);
        const QString doc = docs.write(QStringLiteral("gian.htm"),
                                       Document({QStringLiteral("http://127.0.0.1:9/one.htm"),
                                                 QStringLiteral("http://127.0.0.1:9/two.htm")}));
        Find<QLineEdit>(window, "settlementFolderEdit")->setText(QStringLiteral("決算"));
        ASSERT_TRUE(ShowActive(window));
        dialogs.shown.clear();
        QList<bool> runningWhenAsked;
        dialogs.whileShown = [&] { runningWhenAsked.append(window.JobRunning()); };
        for (const DialogResult answer : row.answers)
            dialogs.Queue(answer);

        window.ReceiveDropFiles({doc});
        // The question says how many documents the drop holds once they are counted (on a thread
        // of their own, which a loaded machine may hold back): ask when the status line has it.
        ASSERT_TRUE(WaitFor([&] {
            return rowProbe.Waiting()
                && Find<QLabel>(window, "statusLine")->text().contains(QStringLiteral("議案 1 / 1"));
        }));
        EXPECT_FALSE(window.close()); // never at once while a run goes on
        ASSERT_EQ(dialogs.shown.size(), size_t(row.answers.size()));
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("処理中です（0 / 1）。中止して閉じますか？"));
        EXPECT_EQ(dialogs.shown[0].buttons,
                  (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
        if (row.answers.size() > 1) {
            EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("設定を保存しますか？"));
        }
        EXPECT_EQ(runningWhenAsked, QList<bool>(row.answers.size(), true));

        if (row.answers.size() == 1) {
            EXPECT_TRUE(window.JobRunning());
            rowProbe.Release(); // the run goes on to its end
        }
        ASSERT_TRUE(WaitFor([&] { return !window.JobRunning(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.isVisible(), !row.closes);
        const QString ini = rowSettings.path(QStringLiteral("set.ini"));
        EXPECT_EQ(
            QFileInfo::exists(ini)
                && rowSettings.read(QStringLiteral("set.ini")).contains(Sjis(QStringLiteral("kessan=決算"))),
            row.saved);
        // The document was written whole either way; only a stopped run ends with the stop line.
        QStringList lines;
        for (const auto& line : window.LogModel().lines())
            lines.append(line.text.toString());
        EXPECT_GE(lines.indexOf(QDir::toNativeSeparators(doc) + kDone), 0);
        EXPECT_EQ(lines.contains(MainWindow::kStoppedLine), row.answers.size() > 1);
        EXPECT_TRUE(dialogs.answers.empty());
        dialogs.whileShown = {};
        if (window.isVisible()) { // no run now: only the settings prompt
            dialogs.Queue(DialogResult::No);
            EXPECT_TRUE(window.close());
        }
    }
}

// The check box: off at start; when on, a drop checks without rewriting and the status line
// counts the documents checked; it is no setting, so ticking it neither marks the settings
// changed nor reaches set.ini.
TEST_F(DropTest, CheckOnlyBoxChecksWithoutRewritingAndIsNoSetting)
{
    auto* checkOnly = Find<QCheckBox>(form, "checkOnlyBox");
    EXPECT_FALSE(checkOnly->isChecked());
    const QByteArray document
        = Document({QStringLiteral("missing.htm")}) + "<hr size=2 width=\"100%\"\r\nalign=center>\r\n";
    const QString gian = docs.write(QStringLiteral("gian.htm"), document);

    checkOnly->click();
    EXPECT_FALSE(form.Settings().Changed());
    DropPathsAndWait(form, {gian});
    EXPECT_EQ(docs.read(QStringLiteral("gian.htm")), document);
    const QString path = NativePath(QStringLiteral("gian.htm"));
    EXPECT_GE(IndexOf(path + QStringLiteral("のチェックを開始します（書き換えはしません）。")), 0);
    EXPECT_GE(IndexOf(path + QStringLiteral("のチェックが完了しました。")), 0);
    EXPECT_GE(IndexOf(QStringLiteral("リンク切れ：missing.htm")), 0);
    // The sum counts the document as checked, not as one that could not be rewritten.
    EXPECT_TRUE(
        Find<QLabel>(form, "statusLine")
            ->text()
            .startsWith(QStringLiteral("完了：チェック 1 件・リンク確認 1 件・問題 1 件（赤の行）・")))
        << Find<QLabel>(form, "statusLine")->text().toStdString();

    checkOnly->click();
    DropPathsAndWait(form, {gian});
    EXPECT_NE(docs.read(QStringLiteral("gian.htm")), document);
    EXPECT_GE(IndexOf(path + kDone), 0);
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(settings.path(QStringLiteral("set.ini"))));
}

} // namespace
} // namespace tarvelo::test
