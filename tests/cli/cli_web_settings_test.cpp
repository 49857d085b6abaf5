// The headless command with the [web] settings of its --ini file: the JSON lines of web links left
// out, of a moved link and of a drop that reached nothing, and a value that cannot be used.

#include "cli/CliRunner.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sstream>

using namespace tarvelo;
using namespace tarvelo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct CliResult {
    int status = -1;
    QList<QJsonObject> lines;
    QString err;
};

class CliWebSettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    CannedProbe probe;

    // realProbe: the command's own probe (with the proxy of its settings) instead of the canned one.
    CliResult run(const QByteArray& ini, const QStringList& links, bool realProbe = false)
    {
        QString page = u"<html><body>\r\n"_s;
        for (const QString& link : links)
            page += u"<p><a href=\""_s + link + u"\">x</a></p>\r\n"_s;
        gian = dir.write(u"gian.htm"_s, Sjis(page));
        const QString iniFile = dir.write(u"web.ini"_s, ini);
        std::ostringstream out, err;
        CliEnvironment env;
        env.currentDir = dir.path();
        env.program.executableFolder = dir.path();
        env.out = &out;
        env.err = &err;
        env.probe = realProbe ? nullptr : &probe;
        CliResult result;
        result.status = RunCli({u"--json"_s, u"--ini"_s, iniFile, gian}, env);
        for (const QString& line : QString::fromStdString(out.str()).split(u'\n', Qt::SkipEmptyParts))
            result.lines.append(QJsonDocument::fromJson(line.toUtf8()).object());
        result.err = QString::fromStdString(err.str());
        return result;
    }
    static QList<QJsonObject> OfKind(const CliResult& result, const QString& kind)
    {
        QList<QJsonObject> found;
        for (const QJsonObject& line : result.lines)
            if (line.value(u"kind"_s).toString() == kind)
                found.append(line);
        return found;
    }
    QString gian;
};

TEST_F(CliWebSettingsTest, LeftOutWebLinksAreOneLineWithTheirCount)
{
    const CliResult result = run("[web]\r\ncheck_web=0\r\n", {u"http://city.example/"_s, u"https://pref.example/"_s});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(probe.asked.isEmpty());
    EXPECT_TRUE(OfKind(result, u"web_notice"_s).isEmpty());
    const QList<QJsonObject> skipped = OfKind(result, u"web_skipped"_s);
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped[0],
              (QJsonObject{{"text", u"外部リンク 2 件は確認していません（外部リンクを確認しない設定）"_s},
                           {"error", false},
                           {"level", "info"},
                           {"kind", "web_skipped"},
                           {"document", gian},
                           {"count", 2}}));
}

TEST_F(CliWebSettingsTest, AMovedLinkCarriesItsLocation)
{
    probe.failures[u"http://city.example/old.htm"_s]
        = ProbeVerdict::Failed(ProbeFailure::HttpStatus, 301, "https://city.example/\x1bnew.htm");
    const CliResult result = run("", {u"http://city.example/old.htm"_s});
    const QList<QJsonObject> broken = OfKind(result, u"broken"_s);
    ASSERT_EQ(broken.size(), 1);
    EXPECT_EQ(broken[0].value(u"text"_s).toString(), u"リンク切れ：http://city.example/old.htm"_s);
    EXPECT_EQ(broken[0].value(u"status"_s).toInt(), 301);
    EXPECT_EQ(broken[0].value(u"location"_s).toString(), u"https://city.example/%1Bnew.htm"_s);
}

// A real run through a proxy that is not there (a dead loopback port): nothing leaves the machine.
TEST_F(CliWebSettingsTest, NothingReachedThroughTheProxyEndsTheRunWithOneLine)
{
    const CliResult result = run("[web]\r\nproxy=http://127.0.0.1:9\r\n",
                                 {u"http://city.example/"_s, u"https://pref.example/a.htm"_s}, true);
    EXPECT_EQ(result.status, 1);
    const QList<QJsonObject> broken = OfKind(result, u"broken"_s);
    ASSERT_EQ(broken.size(), 2);
    for (const QJsonObject& line : broken)
        EXPECT_EQ(line.value(u"reason"_s).toString(), u"proxy"_s);
    ASSERT_FALSE(result.lines.isEmpty());
    const QJsonObject last = result.lines.last();
    EXPECT_EQ(last.value(u"kind"_s).toString(), u"web_unreachable"_s);
    EXPECT_EQ(last.value(u"count"_s).toInt(), 2);
    EXPECT_TRUE(last.value(u"error"_s).toBool());
}

#ifndef _WIN32
// A machine that reaches no network at all (the command run in a network namespace of its own,
// where nothing leaves the machine): names do not resolve, so every web link is broken and the
// run ends with the one line that says the internet could not be reached. Without the right to
// make a namespace the test is skipped.
TEST_F(CliWebSettingsTest, WithNoNetworkAtAllTheRunEndsWithOneLine)
{
    QProcess probeNamespace;
    probeNamespace.start(u"unshare"_s, {u"-n"_s, u"true"_s});
    if (!probeNamespace.waitForFinished(10000) || probeNamespace.exitStatus() != QProcess::NormalExit
        || probeNamespace.exitCode() != 0)
        GTEST_SKIP() << "no network namespace can be made here";

    const QString gian = dir.write(u"bill/gian.htm"_s,
                                   "<html><body>\r\n<p><a href=\"http://www.city.example/shisei/\">x</a></p>\r\n"
                                   "<p><a href=\"https://www.pref.example/\">y</a></p>\r\n</body></html>\r\n");
    QProcess cli;
    cli.start(u"unshare"_s, {u"-n"_s, QStringLiteral(TARVELO_CLI_BINARY), u"--json"_s, gian});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 1);
    QList<QJsonObject> lines;
    for (const QByteArray& line : cli.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    ASSERT_FALSE(lines.isEmpty());
    int broken = 0;
    for (const QJsonObject& line : lines)
        broken += line.value(u"kind"_s).toString() == u"broken"_s ? 1 : 0;
    EXPECT_EQ(broken, 2);
    EXPECT_EQ(lines.last().value(u"kind"_s).toString(), u"web_unreachable"_s);
    EXPECT_EQ(lines.last().value(u"count"_s).toInt(), 2);
}
#endif

TEST_F(CliWebSettingsTest, AWebValueThatCannotBeUsedStopsTheRunBeforeIt)
{
    const CliResult result = run("[web]\r\nproxy=http://clerk:secret@proxy.city.example:8080\r\n",
                                 {u"http://city.example/"_s});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.lines.isEmpty());
    EXPECT_TRUE(probe.asked.isEmpty());
    EXPECT_TRUE(result.err.startsWith(u"tarvelo-cli: 設定ファイル "_s)) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(u"ユーザー名やパスワードは書けません"_s)) << result.err.toStdString();
}

} // namespace
