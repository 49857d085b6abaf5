#include "cli/CliRunner.h"

#include "support/FixedClock.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include "TarveloVersion.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <streambuf>
#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarvelo {
namespace {

using test::CannedProbe;
using test::FixedClock;
using test::TempDir;

const QString kStarted = QStringLiteral("の整形を開始します。");
const QString kDone = QStringLiteral("の整形が完了しました。");
// The note after a document that links into neither workbook folder.
const QString kNoWorkbook = QStringLiteral(" は予算書フォルダ（yosan）にも決算書フォルダ（kessan）にもリンク"
                                           "していません。ワークブックのシートは確認していません。");

// What the run's colour choice sees of the environment.
struct Terminal {
    bool terminal;
    QByteArray noColor;
    QByteArray term;
};

struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

class CliRunnerTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir exeDir;  // holds no set.ini unless a test writes one
    TempDir userDir; // the user's settings folder
    CannedProbe probe;
    const Clock* clock = nullptr; // the system's unless a test sets one

    CliResult run(const QStringList& args) { return run(args, Terminal{false, "", "xterm"}); }
    CliResult run(const QStringList& args, const Terminal& terminal)
    {
        std::ostringstream out;
        CliResult result = run(args, terminal, out);
        result.out = QString::fromStdString(out.str());
        return result;
    }
    // With an output of the test's own; out stays empty in the result.
    CliResult run(const QStringList& args, const Terminal& terminal, std::ostream& out)
    {
        std::ostringstream err;
        CliEnvironment env;
        env.currentDir = dir.path();
        env.program.executableFolder = exeDir.path();
        env.program.userFolder = userDir.path();
        env.out = &out;
        env.err = &err;
        env.terminal = terminal.terminal;
        env.noColor = terminal.noColor;
        env.term = terminal.term;
        env.probe = &probe;
        env.clock = clock;
        CliResult result;
        result.status = RunCli(args, env);
        result.err = QString::fromStdString(err.str());
        return result;
    }

    // A bill folder whose document has one rule tag and one broken local link.
    QString billWithBrokenLink(const QString& folder)
    {
        return dir.write(folder + QStringLiteral("/gian.htm"),
                         "<p>\r\n<hr size=2\r\nalign=center>\r\n<a href=\"nothing.htm\">\r\n");
    }
};

TEST_F(CliRunnerTest, UsageErrorsExitWithTwoAndOneLine)
{
    const QString gian = dir.write(QStringLiteral("gian.htm"), "<p>\r\n");
    const QStringList rows[] = {
        {},
        {QStringLiteral("--json")},
        {QStringLiteral("--verbose"), gian},
        {gian, QStringLiteral("--ini")},
        {QStringLiteral("--ini"), QStringLiteral("absent.ini"), gian},
        {QStringLiteral("--ini"), dir.path(), gian},
        {QString()},
    };
    for (const QStringList& args : rows) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliResult result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(result.err.count(u'\n'), 1);
        EXPECT_TRUE(result.err.endsWith(u'\n'));
    }
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), "<p>\r\n");
}

TEST_F(CliRunnerTest, PrintsEveryLogLineAndExitsByErrors)
{
    const QString clean = dir.write(QStringLiteral("clean/gian.htm"), "<p>\r\n");
    const CliResult ok = run({QStringLiteral("clean")});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out,
              clean + kStarted + u'\n' + clean + kDone + u'\n' + clean + kNoWorkbook
                  + QStringLiteral("\n \n"));

    const QString broken = billWithBrokenLink(QStringLiteral("broken"));
    const CliResult bad = run({broken});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out,
              broken + kStarted + QStringLiteral("\nリンク切れ：nothing.htm\n") + broken + kDone + u'\n'
                  + broken + kNoWorkbook + QStringLiteral("\n \n"));
}

// A link written with an escape character must not reach the terminal as a command.
TEST_F(CliRunnerTest, ErrorLinesAreRedOnlyWithColour)
{
    const QString gian = dir.write(QStringLiteral("bill/gian.htm"),
                                   "<p><a href=\"nothing.htm\">\r\n<a href=\"x%1B[2J\">\r\n");
    const QString red = QStringLiteral("\x1b[31mリンク切れ：nothing.htm\x1b[0m\n");
    const QString shown = QStringLiteral("\x1b[31mリンク切れ：x\u241B[2J\x1b[0m\n");
    EXPECT_FALSE(run({gian}).out.contains(u'\x1b'));
    const CliResult coloured = run({gian}, Terminal{true, "", "xterm"});
    EXPECT_EQ(coloured.out.count(u'\x1b'), 4);
    EXPECT_TRUE(coloured.out.contains(red + shown));
}

// Whether a text holds a character that a terminal takes as a command or a line break (C0 but the
// line feed, DEL, C1, the separators) or a bidirectional control.
bool HoldsControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\n') || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029
            || u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e)
            || (u >= 0x2066 && u <= 0x2069);
    });
}

// A folder name or a link can hold CR LF, a terminal's commands or bidirectional controls: each
// log line still prints as one line that shows them as stand-ins and forges no other line, and
// every JSON line names the real document and the link as written.
TEST_F(CliRunnerTest, NamesAndLinksNeitherSplitNorForgeALine)
{
#ifdef _WIN32
    const QString folder = QStringLiteral("bill"); // Windows names take no control character
#else
    const QString folder = QStringLiteral("b\r\nc_gian.htm\x1b[2J\u202eの整形が完了しました。\r\n");
#endif
    const QString gian = dir.write(
        folder + QStringLiteral("/gian.htm"),
        "<p><a href=\"a%0D%0A/x/gian.htm%E3%81%AE.htm\">\r\n<a href=\"b%1B]0;t%07%09%7F.htm\">\r\n");
    const QString shownGian = QString(gian)
                                  .replace(u'\r', QChar(0x240d))
                                  .replace(u'\n', QChar(0x240a))
                                  .replace(u'\x1b', QChar(0x241b))
                                  .replace(QChar(0x202e), QStringLiteral("<U+202E>"));

    const CliResult plain = run({gian}, Terminal{true, "", "xterm"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_FALSE(
        HoldsControl(QString(plain.out).remove(QStringLiteral("\x1b[31m")).remove(QStringLiteral("\x1b[0m"))))
        << plain.out.toStdString();
    const QStringList lines = plain.out.split(u'\n');
    ASSERT_EQ(lines.size(), 7) << plain.out.toStdString(); // six lines and what follows the last
    EXPECT_EQ(lines[0], shownGian + kStarted);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\x1b[31mリンク切れ：a\u240d\u240a/x/gian.htm")));
    EXPECT_EQ(lines[2], QStringLiteral("\x1b[31mリンク切れ：b\u241b]0;t\u2407\u2409\u2421.htm\x1b[0m"));
    EXPECT_EQ(lines[3], shownGian + kDone);
    EXPECT_EQ(lines[4], shownGian + kNoWorkbook);

    const CliResult json = run({QStringLiteral("--json"), gian});
    EXPECT_FALSE(HoldsControl(json.out)) << json.out.toStdString();
    const QStringList objects = json.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(objects.size(), 6) << json.out.toStdString();
    QStringList links;
    for (const QString& line : objects) {
        SCOPED_TRACE(line.toStdString());
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(object.value("document").toString(), gian);
        links.append(object.value("link").toString());
    }
    EXPECT_EQ(links,
              QStringList({QString(), QStringLiteral("a%0D%0A/x/gian.htm%E3%81%AE.htm"),
                           QStringLiteral("b%1B]0;t%07%09%7F.htm"), QString(), QString(), QString()}));
    EXPECT_TRUE(objects[0].contains(QStringLiteral("\"text\": \"")
                                    + QString(gian)
                                          .replace(u'\\', QStringLiteral("\\\\"))
                                          .replace(u'\r', QStringLiteral("\\r"))
                                          .replace(u'\n', QStringLiteral("\\n"))
                                          .replace(u'\x1b', QStringLiteral("\\u001b"))
                                          .replace(QChar(0x202e), QStringLiteral("\\u202e"))));
}

// Nothing of an argument reaches a terminal as a control character on standard error either: an
// unknown option, a settings file, a WHEN, a PATH that a job cannot take.
TEST_F(CliRunnerTest, ArgumentsEchoedOnStandardErrorShowControlsAsStandIns)
{
    const QString gian = dir.write(QStringLiteral("gian.htm"), "<p>\r\n");
    const struct {
        const char* name;
        QStringList args;
        QString shown;
    } rows[] = {
        {"an unknown option",
         {QStringLiteral("--\x1b]0;owned\x07"), gian},
         QStringLiteral("--\u241b]0;owned\u2407")},
        {"a missing settings file",
         {QStringLiteral("--ini"), QStringLiteral("a\x1b[2J\u009b2J.ini"), gian},
         QStringLiteral("a\u241b[2J<U+009B>2J.ini")},
        {"a colour choice",
         {QStringLiteral("--color=\x1b[2J\r\n"), gian},
         QStringLiteral("\u241b[2J\u240d\u240a")},
        {"a missing PATH",
         {dir.path(QStringLiteral("gone\x1b[2J\u2028.htm"))},
         QStringLiteral("gone\u241b[2J<U+2028>.htm")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = run(row.args);
        EXPECT_NE(result.status, 0);
        EXPECT_FALSE(HoldsControl(result.err)) << result.err.toStdString();
        EXPECT_FALSE(HoldsControl(result.out)) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(row.shown) || result.out.contains(row.shown))
            << result.err.toStdString() << result.out.toStdString();
    }
}

// An output that takes no more bytes after `room`, failing with `error` as the system's write does
// (and with the system's own code on Windows, which the C library keeps in _doserrno).
class FailingOutput : public std::streambuf {
public:
    FailingOutput(size_t room, int error, unsigned long windowsError)
        : room_(room)
        , error_(error)
        , windowsError_(windowsError)
    {
    }
    std::string written;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const size_t fits = std::min(size_t(n), room_ - std::min(room_, written.size()));
        written.append(s, fits);
        if (fits < size_t(n)) {
            errno = error_;
#ifdef _WIN32
            _doserrno = windowsError_;
#endif
        }
        return std::streamsize(fits);
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    size_t room_;
    int error_;
    unsigned long windowsError_;
};

// A full disk under the log ends the run after the document in hand, said on standard error with
// the system's reason; a reader that went away ends it as quietly as before.
TEST_F(CliRunnerTest, AWriteErrorEndsTheRunAfterTheDocumentInHand)
{
    const struct {
        const char* name;
        int error;
        unsigned long windowsError;
        int status;
        QString message;
    } rows[] = {
        {"a full disk", ENOSPC, 112 /* ERROR_DISK_FULL */, 1,
         QStringLiteral("tarvelo-cli: ログを書き込めません：ディスクに十分な空き領域がありません\n")},
        {"a reader gone", EPIPE, 232 /* ERROR_NO_DATA */, kOutputLostStatus, QString()},
#ifdef _WIN32
        // What a pipe whose reader closed its end gives under Wine; the C library's errno for it
        // is not EPIPE.
        {"a reader gone, the pipe no longer connected", EINVAL, 233 /* ERROR_PIPE_NOT_CONNECTED */,
         kOutputLostStatus, QString()},
#endif
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The web link makes the job wait, and the lines before it are written then.
        dir.write(QStringLiteral("a/gian.htm"),
                  "<hr size=2\r\nalign=center>\r\n<a href=\"http://127.0.0.1:9/a\">\r\n");
        dir.write(QStringLiteral("b/gian.htm"), "<hr size=2\r\nalign=center>\r\n");
        FailingOutput buffer(10, row.error, row.windowsError);
        std::ostream out(&buffer);
        const CliResult result
            = run({QStringLiteral("a"), QStringLiteral("b")}, Terminal{false, "", "xterm"}, out);
        EXPECT_EQ(result.status, row.status);
        EXPECT_TRUE(
            result.err.startsWith(row.message + QStringLiteral("tarvelo-cli: documents formatted: 1,")))
            << result.err.toStdString();
        EXPECT_EQ(buffer.written.size(), 10u);
        EXPECT_TRUE(dir.read(QStringLiteral("a/gian.htm")).startsWith("<hr size=1 ")); // finished whole
        EXPECT_EQ(dir.read(QStringLiteral("b/gian.htm")), "<hr size=2\r\nalign=center>\r\n"); // not started
        EXPECT_EQ(TempDir::Entries(dir.path(QStringLiteral("a"))), QStringList({QStringLiteral("gian.htm")}));
    }
}

TEST_F(CliRunnerTest, ColourFollowsTheTerminalTheEnvironmentAndTheOption)
{
    const QString gian = dir.write(QStringLiteral("bill/gian.htm"), "<p><a href=\"nothing.htm\">\r\n");
    struct Row {
        const char* name;
        QStringList options;
        Terminal terminal;
        bool red;
    };
    const Row rows[] = {
        {"a terminal", {}, {true, "", "xterm"}, true},
        {"a pipe", {}, {false, "", "xterm"}, false},
        {"NO_COLOR set", {}, {true, "1", "xterm"}, false},
        {"NO_COLOR set to 0", {}, {true, "0", "xterm"}, false},
        {"NO_COLOR empty", {}, {true, "", "xterm"}, true},
        {"TERM=dumb", {}, {true, "", "dumb"}, false},
        {"no TERM", {}, {true, "", ""}, true},
        {"--color=auto", {"--color=auto"}, {true, "", "xterm"}, true},
        {"--color=always into a pipe", {"--color=always"}, {false, "", "xterm"}, true},
        {"--color=always beats NO_COLOR and TERM=dumb", {"--color=always"}, {false, "1", "dumb"}, true},
        {"--color alone is always", {"--color"}, {false, "", "xterm"}, true},
        {"--color=never on a terminal", {"--color=never"}, {true, "", "xterm"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = run(row.options + QStringList{gian}, row.terminal);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out.contains(QStringLiteral("\x1b[31mリンク切れ：nothing.htm\x1b[0m\n")), row.red);
        EXPECT_EQ(result.out.contains(u'\x1b'), row.red);
    }
    const CliResult wrong = run({QStringLiteral("--color=sometimes"), gian});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("sometimes")));
}

TEST_F(CliRunnerTest, HelpAndVersionPrintAndExitWithZero)
{
    const QString gian = dir.write(QStringLiteral("gian.htm"), "<hr size=2 align=center>\r\n");
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        SCOPED_TRACE(option.toStdString());
        const CliResult help = run({option, gian});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.err.isEmpty());
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: tarvelo-cli [OPTION]... PATH...\n")));
        for (const char* told : {"--ini FILE", "--check-only", "--json", "--quiet", "--color[=WHEN]",
                                 "NO_COLOR", "--help", "--version", "set.ini", "Exit status", "0  no problem",
                                 "1  at least one problem", "2  a usage error", "standard error", "[checks]",
                                 "\n  references      ", "\n  privacy         ", "\n  accessibility   "})
            EXPECT_TRUE(help.out.contains(QLatin1String(told))) << told;
    }
    const CliResult version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("tarvelo-cli (Tarvelo) " TARVELO_VERSION "\n"));
    EXPECT_TRUE(version.err.isEmpty());
    // Nothing was formatted on the way.
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), "<hr size=2 align=center>\r\n");
    // After "--" they are PATHs like any other.
    EXPECT_EQ(run({QStringLiteral("--"), QStringLiteral("--help")}).status, 1);
}

TEST_F(CliRunnerTest, SummaryGoesToStandardErrorAndQuietLeavesOnlyProblems)
{
    const QString good = dir.write(QStringLiteral("a/gian.htm"), "<a href=\"notes.htm\">\r\n");
    dir.write(QStringLiteral("a/notes.htm"), "");
    const QString bad
        = dir.write(QStringLiteral("b/gian.htm"), "<a href=\"x.htm\">\r\n<a href=\"y.htm\">\r\n");
    const QString refused = dir.write(QStringLiteral("c/gian.htm"), "<a href=\"%ZZ\">\r\n");
    FixedClock runTakes;
    runTakes.step = std::chrono::milliseconds(1500);
    clock = &runTakes;
    const QString summary = QStringLiteral(
        "tarvelo-cli: documents formatted: 2, not rewritten: 1, links checked: 3, problems: 3, time: 1.5 s\n");

    const CliResult all = run({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.err, summary);
    EXPECT_TRUE(all.out.contains(good + kDone));

    const CliResult quiet
        = run({QStringLiteral("-q"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(quiet.status, 1);
    const QStringList quietLines = quiet.out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList allLines = all.out.split(u'\n');
    ASSERT_EQ(quietLines.size(), 3);
    EXPECT_EQ(quietLines[0], QStringLiteral("リンク切れ：x.htm"));
    EXPECT_EQ(quietLines[1], QStringLiteral("リンク切れ：y.htm"));
    EXPECT_EQ(quietLines[2], allLines.value(allLines.indexOf(refused + kStarted) + 1));
    EXPECT_EQ(quiet.err, summary);
    EXPECT_FALSE(all.out.contains(QStringLiteral("tarvelo-cli:")));
    (void)bad;
}

#ifndef _WIN32
// The samples with the settlement folder mistyped: the settlement bill's workbook is not walked, and
// the log says so and which settings to check, in plain lines after the bill's own; every other
// line stays as it was.
TEST_F(CliRunnerTest, AMistypedFolderSettingIsToldNotSkippedSilently)
{
    std::filesystem::copy(TARVELO_SAMPLES_DIR, dir.path(QStringLiteral("samples")).toStdString(),
                          std::filesystem::copy_options::recursive);
    QByteArray ini = dir.read(QStringLiteral("samples/set.ini"));
    ASSERT_TRUE(ini.contains("kessan=kessan"));
    ini.replace("kessan=kessan", "kessan=kesan");
    const QString iniPath = dir.write(QStringLiteral("mistyped.ini"), ini);

    const CliResult result = run({QStringLiteral("--ini"), iniPath, QStringLiteral("samples")});

    const QString bill = dir.path(QStringLiteral("samples/r05-9gatsu/gian.htm"));
    const QStringList lines = result.out.split(u'\n');
    const qsizetype start = lines.indexOf(bill + kStarted);
    ASSERT_GE(start, 0) << result.out.toStdString();
    EXPECT_EQ(
        lines.mid(start + 1, 4),
        (QStringList{
            bill + kDone,
            bill
                + QStringLiteral(
                    " は予算書フォルダ（yosan）にも決算書フォルダ（kesan）にもリンクしていません。"
                    "ワークブックのシートは確認していません。"),
            QStringLiteral(
                "リンク先 kessan/r04.htm はワークブックのページです（シート r04.files/sheet001.htm "
                "があります）が、フォルダ kessan は「予算書フォルダ名」（yosan）でも「決算書フォルダ名」"
                "（kesan）でもないため、そのシートは確認していません。「予算書フォルダ名」と"
                "「決算書フォルダ名」の設定を確かめてください。"),
            QStringLiteral(" ")}));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("予算書のリンクチェックを完了しました。"))); // the other bill as before
    EXPECT_FALSE(result.out.contains(QStringLiteral("決算書のリンクチェック")));
}
#endif

#ifndef _WIN32
// The samples fixed as a clerk would run it: the June bill's link in other letter case, its link
// written with "\\" and its link into the clerk's own disk are fixed in place (one JSON line each,
// no finding left for them); what no fix makes certain stays red. Checked again, nothing is left
// to fix. The settings file's own switch does the same as the option.
TEST_F(CliRunnerTest, FixLinksLeavesTheSamplesNoCaseOrOwnDiskFinding)
{
    std::filesystem::copy(TARVELO_SAMPLES_DIR, dir.path(QStringLiteral("samples")).toStdString(),
                          std::filesystem::copy_options::recursive);
    const QString ini = dir.path(QStringLiteral("samples/set.ini"));
    const QString june = dir.path(QStringLiteral("samples/r05-6gatsu/gian.htm"));
    const QByteArray before = dir.read(QStringLiteral("samples/r05-6gatsu/gian.htm"));

    const CliResult fixed = run({QStringLiteral("--ini"), ini, QStringLiteral("--fix-links"),
                                 QStringLiteral("--json"), QStringLiteral("samples")});

    QStringList kinds;
    QList<QJsonObject> fixes;
    for (const QString& line : fixed.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        kinds.append(object.value(QStringLiteral("kind")).toString());
        if (kinds.back() == u"fixed")
            fixes.append(object);
    }
    EXPECT_FALSE(kinds.contains(QStringLiteral("case_mismatch")));
    EXPECT_FALSE(kinds.contains(QStringLiteral("local_path")));
    EXPECT_EQ(kinds.count(QStringLiteral("broken")), 3); // a missing file, the dead web link, a sheet's link
    EXPECT_EQ(kinds.count(QStringLiteral("full_width_space")), 1);
    ASSERT_EQ(fixes.size(), 3) << fixed.out.toStdString();
    const QString target = dir.path(QStringLiteral("samples/r05-6gatsu/shiryou/setsumei.htm"));
    const char* oldLinks[] = {"shiryou\\setsumei.htm", "shiryou/Setsumei.htm",
                              "file:///C:/Users/shokuin/Desktop/r05-6gatsu/shiryou/setsumei.htm"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fixes[i].value(QStringLiteral("text")).toString(),
                  QStringLiteral("リンクを修正しました：%1 → shiryou/setsumei.htm")
                      .arg(QLatin1String(oldLinks[i])));
        EXPECT_EQ(fixes[i].value(QStringLiteral("link")).toString(), QLatin1String(oldLinks[i]));
        EXPECT_EQ(fixes[i].value(QStringLiteral("fixed_link")).toString(),
                  QStringLiteral("shiryou/setsumei.htm"));
        EXPECT_EQ(fixes[i].value(QStringLiteral("target")).toString(), target);
        EXPECT_FALSE(fixes[i].value(QStringLiteral("error")).toBool());
    }
    EXPECT_TRUE(fixed.err.contains(QStringLiteral("links fixed: 3, problems: 4,")))
        << fixed.err.toStdString();
    // Only the three links changed: every other byte is as a run without fixing writes it.
    dir.write(QStringLiteral("unfixed/r05-6gatsu/gian.htm"), before);
    run({QStringLiteral("--ini"), ini, dir.path(QStringLiteral("unfixed/r05-6gatsu/gian.htm"))});
    QByteArray expected = dir.read(QStringLiteral("unfixed/r05-6gatsu/gian.htm"));
    for (const char* link : oldLinks)
        expected.replace(QByteArray("\"") + link + '"', "\"shiryou/setsumei.htm\"");
    EXPECT_EQ(dir.read(QStringLiteral("samples/r05-6gatsu/gian.htm")), expected);

    QByteArray switchedOn = dir.read(QStringLiteral("samples/set.ini"));
    switchedOn += "[links]\r\nfix=1\r\n";
    const QString onIni = dir.write(QStringLiteral("on.ini"), switchedOn);
    const CliResult again = run({QStringLiteral("--ini"), onIni, QStringLiteral("--check-only"), june});
    EXPECT_FALSE(again.out.contains(QStringLiteral("修正できます")));
    EXPECT_TRUE(again.err.contains(QStringLiteral("links fixable: 0,"))) << again.err.toStdString();
}
#endif

// A file given alone that is no HTML is left as it was, with a red line that says so.
TEST_F(CliRunnerTest, AFileGivenAloneThatIsNoHtmlIsLeftAsItWas)
{
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QString path = dir.write(QStringLiteral("gian.png"), picture);

    const CliResult result = run({QStringLiteral("gian.png")});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, path + QStringLiteral(" は HTML 文書ではないため、処理しませんでした。\n"));
    EXPECT_TRUE(
        result.err.startsWith(QStringLiteral("tarvelo-cli: documents formatted: 0, not rewritten: 1,")))
        << result.err.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("gian.png")), picture);
}

// Folder names with a quote and a backslash reach the printed paths, so escaping shows.
TEST_F(CliRunnerTest, JsonLinesCarryTextErrorMarkAndWhatTheLineIsAbout)
{
#ifdef _WIN32
    // Windows names take neither a quote nor a tab; its paths bring the backslashes themselves.
    const QString gian = dir.write(QStringLiteral("q'b s/gian.htm"),
#else
    const QString gian = dir.write(QStringLiteral("q\"b\\s\tx/gian.htm"),
#endif
                                   "<p>\r\n<hr size=2\r\nalign=center>\r\n<a href=\"nothing.htm\">\r\n"
                                   "<a href=\"http://127.0.0.1:9/gone\">\r\n<a href=\"#_Toc9\">\r\n");
    const QString folder = gian.chopped(8);
    probe.failures[QStringLiteral("http://127.0.0.1:9/gone")]
        = ProbeVerdict::Failed(ProbeFailure::HttpStatus, 410);
    const CliResult result = run({QStringLiteral("--json"), gian});
    EXPECT_EQ(result.status, 1);

    const auto object = [&](const QString& text, bool error, const char* kind) {
        return QJsonObject{{"text", text},
                           {"error", error},
                           {"level", error ? "problem" : "info"},
                           {"kind", kind},
                           {"document", gian}};
    };
    QJsonObject broken = object(QStringLiteral("リンク切れ：nothing.htm"), true, "broken");
    broken.insert("link", QStringLiteral("nothing.htm"));
    broken.insert("target", folder + QStringLiteral("nothing.htm"));
    broken.insert("reason", QStringLiteral("not_found"));
    QJsonObject notice = object(QStringLiteral("外部リンクチェック中…"), false, "web_notice");
    notice.insert("link", QStringLiteral("http://127.0.0.1:9/gone"));
    notice.insert("target", QStringLiteral("http://127.0.0.1:9/gone"));
    QJsonObject gone = notice;
    gone.insert("text", QStringLiteral("リンク切れ：http://127.0.0.1:9/gone"));
    gone.insert("error", true);
    gone.insert("level", QStringLiteral("problem"));
    gone.insert("kind", QStringLiteral("broken"));
    gone.insert("reason", QStringLiteral("http_status"));
    gone.insert("status", 410);
    // An in-page link whose heading is gone, told of once the document has been read.
    QJsonObject anchor
        = object(QStringLiteral("ページ内リンクの行き先がありません：#_Toc9（リンク先の見出しやブックマークが"
                                "削除されたか、名前が変わっています。ワープロでリンクを作り直してください）"),
                 true, "fragment_missing");
    anchor.insert("link", QStringLiteral("#_Toc9"));
    anchor.insert("fragment", QStringLiteral("_Toc9"));
    const QList<QJsonObject> expected = {object(gian + kStarted, false, "start"),
                                         broken,
                                         notice,
                                         gone,
                                         anchor,
                                         object(gian + kDone, false, "done"),
                                         object(gian + kNoWorkbook, false, "note"),
                                         object(QStringLiteral(" "), false, "end")};

    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i].toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(doc.object(), expected[i]);
        // The fields that readers before these knew come first, as they always did, then the level.
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("{\"text\": ")));
        EXPECT_TRUE(lines[i].contains(QStringLiteral("\"error\": %1, \"level\": ")
                                          .arg(doc.object().value("error").toBool() ? "true" : "false")));
    }
}

// The line rules decide which lines are link-checked in a check as in a real run: the rest of a
// replaced rule tag is dropped unchecked, a cell-spacing line is rewritten unchecked.
// The lines are printed on a thread of the printer's own; before the job waits on the web,
// every line so far must be out, the notice of the wait included.
TEST_F(CliRunnerTest, EveryLineIsOutBeforeTheJobWaitsOnTheWeb)
{
    struct WatchingProbe : CannedProbe {
        const std::ostringstream* out = nullptr;
        QStringList outputWhenAsked;
        ProbeVerdict Check(const QString& link) override
        {
            outputWhenAsked.append(QString::fromStdString(out->str()));
            return CannedProbe::Check(link);
        }
    };
    dir.write(QStringLiteral("bill/gian.htm"),
              "<a href=\"nothing.htm\">\r\n<a href=\"http://127.0.0.1:9/first\">\r\n"
              "<a href=\"gone.htm\">\r\n<a href=\"http://127.0.0.1:9/second\">\r\n");
    std::ostringstream out;
    std::ostringstream err;
    WatchingProbe watching;
    watching.out = &out;
    CliEnvironment env;
    env.currentDir = dir.path();
    env.program.executableFolder = exeDir.path();
    env.out = &out;
    env.err = &err;
    env.probe = &watching;
    EXPECT_EQ(RunCli({QStringLiteral("bill")}, env), 1);

    ASSERT_EQ(watching.outputWhenAsked.size(), 2);
    const QString notice = QStringLiteral("外部リンクチェック中…");
    const QString& first = watching.outputWhenAsked[0];
    EXPECT_TRUE(first.contains(QStringLiteral("リンク切れ：nothing.htm"))) << first.toStdString();
    EXPECT_EQ(first.count(notice), 1) << first.toStdString();
    const QString& second = watching.outputWhenAsked[1];
    EXPECT_TRUE(second.contains(QStringLiteral("http://127.0.0.1:9/first"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("リンク切れ：gone.htm"))) << second.toStdString();
    EXPECT_EQ(second.count(notice), 2) << second.toStdString();
    EXPECT_TRUE(second.endsWith(notice + u'\n')) << second.toStdString();
}

TEST_F(CliRunnerTest, CheckOnlyChecksAsARunDoesButNeverTouchesTheDocument)
{
    const QByteArray document = "<hr size=2 width=\"100%\"\r\n"
                                "<a href=\"in-rule.htm\">\r\n"
                                "<table cellspacing=3 <a href=\"in-spacing.htm\"> x\r\n"
                                "<a href=\"kept.htm\">\r\n"
                                "<a href=\"yosan/r05.htm\">\r\n";
    const QString gian = dir.write(QStringLiteral("bill/gian.htm"), document);
    dir.write(QStringLiteral("bill/yosan/r05.htm"), "");
    dir.write(QStringLiteral("bill/yosan/r05.files/sheet001.htm"), "<a href=\"gone.htm\">\r\n");
    const QString file = dir.path(QStringLiteral("bill/gian.htm"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const CliResult checked = run({QStringLiteral("--check-only"), gian});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(dir.read(QStringLiteral("bill/gian.htm")), document);
    EXPECT_EQ(QFileInfo(file).lastModified().toUTC(), old);
    EXPECT_EQ(QDir(dir.path(QStringLiteral("bill"))).entryList(QDir::Files), QStringList{"gian.htm"});
    EXPECT_TRUE(checked.err.startsWith(QStringLiteral(
        "tarvelo-cli: documents checked: 1, not rewritten: 0, links checked: 3, problems: 2, time: ")))
        << checked.err.toStdString();

    const CliResult formatted = run({gian});
    EXPECT_NE(dir.read(QStringLiteral("bill/gian.htm")), document);
    QStringList checkedLines = checked.out.split(u'\n');
    QStringList formattedLines = formatted.out.split(u'\n');
    EXPECT_EQ(checkedLines.takeFirst(),
              gian + QStringLiteral("のチェックを開始します（書き換えはしません）。"));
    EXPECT_EQ(formattedLines.takeFirst(), gian + kStarted);
    const qsizetype done = checkedLines.indexOf(gian + QStringLiteral("のチェックが完了しました。"));
    ASSERT_GE(done, 0);
    checkedLines[done] = gian + kDone;
    EXPECT_EQ(checkedLines, formattedLines);
    EXPECT_EQ(checkedLines.mid(0, 2), (QStringList{QStringLiteral("リンク切れ：kept.htm"), gian + kDone}));
}

// Linux only: the link is made with symlink(), which needs a privilege on Windows.
#ifndef _WIN32
TEST_F(CliRunnerTest, RelativePathsAreMadeAbsoluteWithoutResolvingLinks)
{
    dir.write(QStringLiteral("bill/gian.htm"), "<p>\r\n");
    ASSERT_EQ(symlink("bill", QFile::encodeName(dir.path(QStringLiteral("alias"))).constData()), 0);

    const CliResult result = run({QStringLiteral("./alias//gian.htm")});

    EXPECT_TRUE(result.out.startsWith(dir.path(QStringLiteral("alias/gian.htm")) + kStarted + u'\n'));
}
#endif

TEST_F(CliRunnerTest, SettingsComeFromIniOrBesideTheExecutable)
{
    const QString gian = dir.path(QStringLiteral("gian.htm"));
    const QByteArray document = "<hr size=2 align=center>\r\n<p>\r\n";
    const auto ruleSize = [&](const QStringList& args) {
        dir.write(QStringLiteral("gian.htm"), document);
        run(args);
        return dir.read(QStringLiteral("gian.htm")).left(12);
    };

    EXPECT_EQ(ruleSize({gian}), "<hr size=1 w"); // no set.ini anywhere: the defaults
    exeDir.write(QStringLiteral("set.ini"), "[line]\r\nsize=3\r\n");
    EXPECT_EQ(ruleSize({gian}), "<hr size=3 w");
    dir.write(QStringLiteral("mine.ini"), "[line]\r\nsize=4\r\n");
    EXPECT_EQ(ruleSize({QStringLiteral("--ini"), QStringLiteral("mine.ini"), gian}), "<hr size=4 w");
    EXPECT_EQ(exeDir.read(QStringLiteral("set.ini")), "[line]\r\nsize=3\r\n");

    // A copy the installer put in reads the user's file, as its window writes it there; the one
    // beside the program serves until the user has one.
    userDir.write(QStringLiteral("set.ini"), "[line]\r\nsize=5\r\n");
    EXPECT_EQ(ruleSize({gian}), "<hr size=3 w"); // not installed: the user's file is not the command's
    exeDir.write(QStringLiteral("installed.txt"), "");
    EXPECT_EQ(ruleSize({gian}), "<hr size=5 w");
    EXPECT_EQ(ruleSize({QStringLiteral("--ini"), QStringLiteral("mine.ini"), gian}), "<hr size=4 w");
    ASSERT_TRUE(QFile::remove(userDir.path(QStringLiteral("set.ini"))));
    EXPECT_EQ(ruleSize({gian}), "<hr size=3 w");
}

// A value from the settings file that its rule refuses never reaches the document: the job names
// the box in red and leaves the document as it was, as the window does.
TEST_F(CliRunnerTest, SettingsTheRulesRefuseLeaveTheDocumentAsItWas)
{
    struct Row {
        const char* name;
        QByteArray ini;
        QString message;
    };
    const Row rows[] = {
        {"an event handler in the colour", "[line]\r\ncolor=red' onmouseover='alert(1)\r\n",
         QStringLiteral("「色」の値 'red' onmouseover='alert(1)' は使えません（#RRGGBB か色の名前）")},
        {"a negative width", "[line]\r\nwidth=-1\r\n",
         QStringLiteral("「幅」の値 '-1' は使えません（1～9999 の整数）")},
        {"an attribute after the cell spacing", "[space]\r\nspacing=5 onclick=alert(1)\r\n",
         QStringLiteral("「セル幅」の値 '5 onclick=alert(1)' は使えません（0～99 の整数）")},
    };
    const QByteArray document = "<hr size=2\r\nalign=center>\r\n<table cellspacing=3 x>\r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString gian = dir.write(QStringLiteral("bill/gian.htm"), document);
        dir.write(QStringLiteral("mine.ini"), row.ini);

        const CliResult result = run({QStringLiteral("--ini"), QStringLiteral("mine.ini"),
                                      QStringLiteral("--json"), QStringLiteral("bill")});

        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(dir.read(QStringLiteral("bill/gian.htm")), document);
        const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << result.out.toStdString();
        const QJsonObject refused = QJsonDocument::fromJson(lines[1].toUtf8()).object();
        EXPECT_EQ(refused.value(QStringLiteral("text")).toString(), row.message);
        EXPECT_TRUE(refused.value(QStringLiteral("error")).toBool());
        EXPECT_EQ(refused.value(QStringLiteral("kind")).toString(), QStringLiteral("refused"));
        EXPECT_EQ(refused.value(QStringLiteral("document")).toString(), gian);
        EXPECT_TRUE(result.err.contains(QStringLiteral("documents formatted: 0, not rewritten: 1")));
    }
}

// A group of checks whose switch is neither 0 nor 1 stops the command before the run, as a [web]
// value it cannot use does; a settings file with the switches as they should be runs as before.
TEST_F(CliRunnerTest, AChecksValueThatCannotBeUsedStopsTheRunBeforeIt)
{
    const QByteArray document = "<p>\r\n<hr size=2\r\nalign=center>\r\n";
    const QString gian = dir.write(QStringLiteral("gian.htm"), document);
    const QString bad = dir.write(QStringLiteral("bad.ini"), "[checks]\r\nreferences=0\r\nprivacy=off\r\n");
    const CliResult refused = run({QStringLiteral("--ini"), bad, gian});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.err,
              QStringLiteral("tarvelo-cli: 設定ファイル %1 の [checks]：「公開してはならない情報のチェック」"
                             "の設定 privacy の値 'off' は使えません（チェックする：1、チェックしない：0）\n")
                  .arg(bad));
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), document);

    const QString good = dir.write(QStringLiteral("good.ini"), "[checks]\r\nreferences=0\r\nprivacy=1\r\n");
    const CliResult ran = run({QStringLiteral("--ini"), good, gian});
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_NE(dir.read(QStringLiteral("gian.htm")), document);
}

// Linux only: the cases are a FIFO and a file without read permission, POSIX means.
#ifndef _WIN32
// A settings file given with --ini that cannot be read is a usage error: formatting with the
// defaults instead would rewrite every document wrongly.
TEST_F(CliRunnerTest, AnUnreadableSettingsFileIsAUsageError)
{
    const QString gian = dir.write(QStringLiteral("gian.htm"), "<hr size=2\r\nalign=center>\r\n");
    const QString fifo = dir.path(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString large = dir.write(QStringLiteral("large.ini"), "[line]\r\nsize=4\r\n" + QByteArray(1024 * 1024, ';'));
    struct Row {
        const char* name;
        QString ini;
        QString reason;
    };
    const Row rows[] = {
        {"a pipe, which must not be waited on", fifo, QStringLiteral("通常のファイルではありません")},
        {"larger than 1 MiB", large, QStringLiteral("ファイルのサイズが大きすぎます（1 MiB まで）")},
        {"a folder", dir.mkdir(QStringLiteral("folder.ini")), QStringLiteral("アクセスが拒否されました")},
        {"missing", dir.path(QStringLiteral("absent.ini")), QStringLiteral("指定されたファイルが見つかりません")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = run({QStringLiteral("--ini"), row.ini, gian});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(result.err,
                  QStringLiteral("tarvelo-cli: 設定ファイル %1 を読み込めません。%2\n").arg(row.ini, row.reason));
    }
    EXPECT_EQ(dir.read(QStringLiteral("gian.htm")), "<hr size=2\r\nalign=center>\r\n");
}
#endif

// Linux only: fork(), a pipe and SIGPIPE; Wine cannot run this test as a child of its own.
#ifndef _WIN32
// Into a pipe the lines go out while the run goes on, so that a run that is killed has shown all
// it did but its last moment; a reader that goes away ends the run quietly after the document in hand, which stays whole,
// and no temporary file is left.
TEST(CliBinaryTest, LinesGoOutAtOnceAndAGoneReaderEndsTheRunQuietly)
{
    TempDir dir;
    for (int i = 0; i < 200; ++i)
        dir.write(QStringLiteral("bills/b%1/gian.htm").arg(i, 3, 10, QLatin1Char('0')),
                  "<hr size=2\r\nalign=center>\r\n" + QByteArray(200000, 'x') + "\r\n");

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const QByteArray bills = QFile::encodeName(dir.path(QStringLiteral("bills")));
        ::execl(TARVELO_CLI_BINARY, TARVELO_CLI_BINARY, bills.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The first line arrives while the run goes on, not at its end.
    char c = 0;
    QByteArray first;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        first += c;
    EXPECT_TRUE(first.endsWith(kStarted.toUtf8()));
    ::close(pipeFds[0]); // as "| head -1" does

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    int formatted = 0;
    for (int i = 0; i < 200; ++i) {
        const QString folder = QStringLiteral("bills/b%1").arg(i, 3, 10, QLatin1Char('0'));
        const QByteArray bytes = dir.read(folder + QStringLiteral("/gian.htm"));
        EXPECT_TRUE(bytes.startsWith("<hr size=2") || bytes.startsWith("<hr size=1 ")) << i;
        EXPECT_EQ(bytes.size() > 200000, true);
        formatted += bytes.startsWith("<hr size=1 ") ? 1 : 0;
        EXPECT_EQ(TempDir::Entries(dir.path(folder)), QStringList({QStringLiteral("gian.htm")}));
    }
    EXPECT_LT(formatted, 200); // it stopped early
}
#endif

#ifndef _WIN32
// Standard output on a file system that is full: the command says so and exits with 1, where it
// was killed by a SIGPIPE nobody sent.
TEST(CliBinaryTest, AFullOutputIsReportedNotASignal)
{
    TempDir dir;
    dir.write(QStringLiteral("bill/gian.htm"), "<hr size=2\r\nalign=center>\r\n<a href=\"nothing.htm\">\r\n");
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    cli.start(QStringLiteral(TARVELO_CLI_BINARY), {QStringLiteral("bill")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError())
                    .startsWith(QStringLiteral(
                        "tarvelo-cli: ログを書き込めません：ディスクに十分な空き領域がありません\n")));
    EXPECT_TRUE(dir.read(QStringLiteral("bill/gian.htm")).startsWith("<hr size=1 "));
}
#endif

TEST(CliBinaryTest, RunsAsAProgram)
{
    TempDir dir;
    const QString gian = dir.write(QStringLiteral("bill/gian.htm"), "<hr size=2\r\nalign=center>\r\n");
    dir.write(QStringLiteral("bill/notes.htm"), "<p>\r\n");
    const QString ini = dir.write(QStringLiteral("set.ini"), "[line]\r\nsize=12a\r\n");

    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(TARVELO_CLI_BINARY),
              {QStringLiteral("--ini"), ini, QStringLiteral("--json"), QStringLiteral("bill")});
    ASSERT_TRUE(cli.waitForFinished(60000));

    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    // In JSON a backslash of a Windows path is written twice.
    const QString jsonGian = QString(gian).replace(u'\\', QStringLiteral("\\\\"));
    const QString document = QStringLiteral(", \"document\": \"") + jsonGian + QStringLiteral("\"}\n");
    EXPECT_EQ(
        QString::fromUtf8(cli.readAllStandardOutput()),
        QStringLiteral("{\"text\": \"") + jsonGian + kStarted
            + QStringLiteral("\", \"error\": false, \"level\": \"info\", \"kind\": \"start\"") + document
            + QStringLiteral(
                "{\"text\": \"'12a' は整数ではありません\", \"error\": true, \"level\": \"problem\", "
                "\"kind\": \"refused\"")
            + document
            + QStringLiteral("{\"text\": \" \", \"error\": false, \"level\": \"info\", \"kind\": \"end\"")
            + document);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError())
                    .startsWith(QStringLiteral(
                        "tarvelo-cli: documents formatted: 0, not rewritten: 1, links checked: 0, "
                        "problems: 1, time: ")));
    EXPECT_EQ(dir.read(QStringLiteral("bill/gian.htm")), "<hr size=2\r\nalign=center>\r\n");

    cli.start(QStringLiteral(TARVELO_CLI_BINARY), {QStringLiteral("--version")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardOutput(), "tarvelo-cli (Tarvelo) " TARVELO_VERSION "\n");
}

} // namespace
} // namespace tarvelo
