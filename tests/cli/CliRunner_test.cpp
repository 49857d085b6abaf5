#include "cli/CliRunner.h"

#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo {
namespace {

using test::CannedProbe;
using test::TempDir;

const QString kStarted = QStringLiteral("の整形を開始します。");
const QString kDone = QStringLiteral("の整形が完了しました。");

struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

class CliRunnerTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir exeDir; // holds no set.ini unless a test writes one
    CannedProbe probe;

    CliResult run(const QStringList& args, bool colour = false)
    {
        std::ostringstream out;
        std::ostringstream err;
        CliEnvironment env;
        env.currentDir = dir.path();
        env.executableDir = exeDir.path();
        env.out = &out;
        env.err = &err;
        env.colour = colour;
        env.probe = &probe;
        CliResult result;
        result.status = RunCli(args, env);
        result.out = QString::fromStdString(out.str());
        result.err = QString::fromStdString(err.str());
        return result;
    }

    // A bill folder whose document has one rule tag and one broken local link.
    QString billWithBrokenLink(const QString& folder)
    {
        return dir.write(folder + QStringLiteral("/gian.htm"),
                         "<hr size=2\r\nalign=center>\r\n<a href=\"nothing.htm\">\r\n");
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
    EXPECT_EQ(ok.out, clean + kStarted + u'\n' + clean + kDone + QStringLiteral("\n \n"));

    const QString broken = billWithBrokenLink(QStringLiteral("broken"));
    const CliResult bad = run({broken});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out,
              broken + kStarted + QStringLiteral("\nリンク切れ：nothing.htm\n") + broken + kDone
                  + QStringLiteral("\n \n"));
    EXPECT_TRUE(bad.err.isEmpty());
}

// A link written with an escape character must not reach the terminal as a command.
TEST_F(CliRunnerTest, ErrorLinesAreRedOnlyWithColour)
{
    const QString gian
        = dir.write(QStringLiteral("bill/gian.htm"), "<a href=\"nothing.htm\">\r\n<a href=\"x%1B[2J\">\r\n");
    const QString red = QStringLiteral("\x1b[31mリンク切れ：nothing.htm\x1b[0m\n");
    const QString shown = QStringLiteral("\x1b[31mリンク切れ：x\uFFFD[2J\x1b[0m\n");
    EXPECT_FALSE(run({gian}).out.contains(u'\x1b'));
    const CliResult coloured = run({gian}, true);
    EXPECT_EQ(coloured.out.count(u'\x1b'), 4);
    EXPECT_TRUE(coloured.out.contains(red + shown));
}

// Folder names with a quote and a backslash reach the printed paths, so escaping shows.
TEST_F(CliRunnerTest, JsonLinesCarryTextAndErrorMark)
{
    const QString gian = billWithBrokenLink(QStringLiteral("q\"b\\s\tx"));
    const CliResult result = run({QStringLiteral("--json"), gian});
    EXPECT_EQ(result.status, 1);

    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    const QList<std::pair<QString, bool>> expected = {{gian + kStarted, false},
                                                      {QStringLiteral("リンク切れ：nothing.htm"), true},
                                                      {gian + kDone, false},
                                                      {QStringLiteral(" "), false}};
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i].toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        const QJsonObject object = doc.object();
        EXPECT_EQ(object.keys(), QStringList({QStringLiteral("error"), QStringLiteral("text")}));
        EXPECT_EQ(object.value(QStringLiteral("text")).toString(), expected[i].first);
        EXPECT_EQ(object.value(QStringLiteral("error")).toBool(), expected[i].second);
    }
}

TEST_F(CliRunnerTest, RelativePathsAreMadeAbsoluteWithoutResolvingLinks)
{
    dir.write(QStringLiteral("bill/gian.htm"), "<p>\r\n");
    ASSERT_EQ(symlink("bill", QFile::encodeName(dir.path(QStringLiteral("alias"))).constData()), 0);

    const CliResult result = run({QStringLiteral("./alias//gian.htm")});

    EXPECT_TRUE(result.out.startsWith(dir.path(QStringLiteral("alias/gian.htm")) + kStarted + u'\n'));
}

TEST_F(CliRunnerTest, SettingsComeFromIniOrBesideTheExecutable)
{
    const QString gian = dir.path(QStringLiteral("gian.htm"));
    const QByteArray document = "<hr size=2 align=center>\r\n";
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
}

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

// Into a pipe every line goes out at once, so that a run that is killed has shown all it did;
// a reader that goes away ends the run quietly after the document in hand, which stays whole,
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
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()),
              QStringLiteral("{\"text\": \"") + gian + kStarted
                  + QStringLiteral("\", \"error\": false}\n"
                                   "{\"text\": \"'12a' は整数ではありません\", \"error\": true}\n"
                                   "{\"text\": \" \", \"error\": false}\n"));
    EXPECT_EQ(dir.read(QStringLiteral("bill/gian.htm")), "<hr size=2\r\nalign=center>\r\n");
}

} // namespace
} // namespace tarvelo
