// The web check's settings: read from and written to set.ini, refused in the user's words, and
// what they do to a drop's log (web links left out, the line when nothing could be reached, where
// a moved link went).

#include "files/IniFile.h"
#include "intake/DropIntake.h"
#include "job/Messages.h"
#include "job/WebSettings.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarvelo;
using namespace tarvelo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

WebSettings FromIniText(const QByteArray& text)
{
    TempDir dir;
    IniFile ini(dir.write(u"set.ini"_s, text));
    EXPECT_FALSE(ini.Load().has_value());
    return WebSettings::FromIni(ini);
}

TEST(WebSettingsTest, ReadFromTheWebSectionAndRefusedInWords)
{
    struct Row {
        const char* name;
        QByteArray ini;
        ProxyChoice::Mode mode;
        bool checkWeb;
        const char16_t* problemHolds; // nullptr: usable
    };
    const Row rows[] = {
        {"no section: the defaults", "[line]\r\nwidth=1\r\n", ProxyChoice::Mode::None, true, nullptr},
        {"system", "[web]\r\nproxy=System\r\n", ProxyChoice::Mode::System, true, nullptr},
        {"an address with a bypass list", "[web]\r\nproxy=http://proxy.city.example:8080\r\nproxy_bypass=intra; 10.0.0.1\r\n",
         ProxyChoice::Mode::Address, true, nullptr},
        {"web links left out", "[web]\r\ncheck_web=0\r\n", ProxyChoice::Mode::None, false, nullptr},
        {"a password is never kept", "[web]\r\nproxy=http://user:pw@proxy:8080\r\n", ProxyChoice::Mode::Address,
         true, u"パスワード"},
        {"no port", "[web]\r\nproxy=http://proxy.city.example\r\n", ProxyChoice::Mode::Address, true,
         u"http://ホスト名:ポート番号"},
        {"another scheme", "[web]\r\nproxy=socks5://proxy:1080\r\n", ProxyChoice::Mode::Address, true,
         u"http://ホスト名:ポート番号"},
        {"port out of range", "[web]\r\nproxy=http://proxy:70000\r\n", ProxyChoice::Mode::Address, true,
         u"http://ホスト名:ポート番号"},
        {"a bypass entry no host holds", "[web]\r\nproxy_bypass=intra/x\r\n", ProxyChoice::Mode::None, true,
         u"プロキシを使わないホスト 'intra/x'"},
        {"check_web neither 0 nor 1", "[web]\r\ncheck_web=no\r\n", ProxyChoice::Mode::None, true, u"check_web"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WebSettings settings = FromIniText(row.ini);
        EXPECT_EQ(settings.proxy.mode, row.mode);
        EXPECT_EQ(settings.checkWeb, row.checkWeb);
        const std::optional<QString> problem = settings.Problem();
        if (row.problemHolds)
            EXPECT_TRUE(problem && problem->contains(QString::fromUtf16(row.problemHolds))) << problem.value_or(u""_s).toStdString();
        else
            EXPECT_FALSE(problem.has_value()) << problem->toStdString();
    }
}

TEST(WebSettingsTest, WrittenAsTheyAreReadBack)
{
    TempDir dir;
    IniFile ini(dir.write(u"set.ini"_s, "[line]\r\nwidth=1748\r\n"));
    ASSERT_FALSE(ini.Load().has_value());
    WebSettings settings;
    settings.proxy = ProxyChoice{ProxyChoice::Mode::Address, u"http://proxy:8080"_s, u"intra;127.0.0.1"_s};
    settings.checkWeb = false;
    settings.WriteTo(ini);
    IniFile again(ini.fileName());
    ASSERT_FALSE(again.Load().has_value());
    EXPECT_EQ(WebSettings::FromIni(again), settings);
    EXPECT_EQ(again.ReadString(u"line"_s, u"width"_s, {}), u"1748"_s); // the other settings stay
    EXPECT_NE(WebSettings(), settings);
}

QByteArray Page(const QStringList& links)
{
    QString text = u"<html><body>\r\n"_s;
    for (const QString& link : links)
        text += QStringLiteral("<p><a href=\"%1\">資料</a></p>\r\n").arg(link);
    text += u"</body></html>\r\n"_s;
    return Sjis(text);
}

struct DropLog {
    QStringList lines;
    QList<LogLine> raw;
    QStringList asked;
};

DropLog Drop(TestHost& host, const QStringList& links)
{
    TempDir dir;
    const QString path = dir.write(u"gian.htm"_s, Page(links));
    ReceiveDropFiles(host, {path});
    return DropLog{host.logLines(), host.log.lines(), host.probe.asked};
}

TEST(WebSettingsTest, WebLinksLeftOutAreCountedOncePerDocument)
{
    TestHost host;
    host.web.checkWeb = false;
    const DropLog log = Drop(host, {u"http://city.example/a.htm"_s, u"https://pref.example/"_s, u"gian.files/x.png"_s});
    EXPECT_TRUE(log.asked.isEmpty());
    EXPECT_TRUE(host.probe.prefetched.isEmpty());
    EXPECT_FALSE(log.lines.contains(messages::WebCheckNotice()));
    const QString skipped = u"外部リンク 2 件は確認していません（外部リンクを確認しない設定）"_s;
    ASSERT_EQ(log.lines.count(skipped), 1);
    const LogLine& line = log.raw[log.lines.indexOf(skipped)];
    EXPECT_EQ(line.facts.kind, LogKind::WebSkipped);
    EXPECT_EQ(line.facts.count, 2);
    // Nothing else changes: the log ends as always, with no problem.
    EXPECT_FALSE(std::any_of(log.raw.begin(), log.raw.end(), [](const LogLine& l) { return l.problem(); }));
}

TEST(WebSettingsTest, OneLineWhenNoHostCouldBeReached)
{
    const ProbeVerdict noName = ProbeVerdict::Failed(ProbeFailure::NameNotFound);
    const ProbeVerdict refused = ProbeVerdict::Failed(ProbeFailure::Refused);
    const ProbeVerdict timeout = ProbeVerdict::Failed(ProbeFailure::Timeout);
    const ProbeVerdict notFound = ProbeVerdict::Failed(ProbeFailure::HttpStatus, 404);
    const ProbeVerdict atProxy = ProbeVerdict::Failed(ProbeFailure::Proxy);
    struct Link {
        QString link;
        ProbeVerdict verdict;
    };
    struct Row {
        const char* name;
        QList<Link> links;
        ProxyChoice::Mode proxy;
        const char16_t* line; // nullptr: no such line
    };
    const QString a = u"http://city.example/a.htm"_s, a2 = u"http://city.example/b.htm"_s,
                  b = u"https://pref.example/"_s, c = u"http://third.example:8080/"_s,
                  local = u"http://127.0.0.1:9/"_s, localName = u"http://localhost:9/"_s;
    const Row rows[] = {
        {"two hosts, no name found and refused", {{a, noName}, {b, refused}}, ProxyChoice::Mode::None,
         u"外部リンクの 2 件のホストのどれにも接続できませんでした。"},
        {"three hosts, one silent", {{a, noName}, {b, timeout}, {c, refused}}, ProxyChoice::Mode::None,
         u"外部リンクの 3 件のホストのどれにも接続できませんでした。"},
        {"through the proxy", {{a, atProxy}, {b, atProxy}}, ProxyChoice::Mode::Address,
         u"外部リンクの 2 件のホストのどれにも、プロキシを通して接続できませんでした。"},
        {"one server answered 404", {{a, noName}, {b, notFound}}, ProxyChoice::Mode::None, nullptr},
        {"one answered", {{a, noName}, {b, ProbeVerdict::Success()}}, ProxyChoice::Mode::None, nullptr},
        {"a single dead host, twice", {{a, noName}, {a2, noName}}, ProxyChoice::Mode::None, nullptr},
        {"loopback does not count", {{a, noName}, {local, refused}, {localName, refused}}, ProxyChoice::Mode::None,
         nullptr},
        {"links that cannot be asked tell nothing", {{a, noName}, {u"http://:0/"_s, ProbeVerdict::Failed(ProbeFailure::BadAddress)}},
         ProxyChoice::Mode::None, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHost host;
        host.web.proxy.mode = row.proxy;
        QStringList links;
        for (const Link& link : row.links) {
            links.append(link.link);
            if (link.verdict.answered())
                host.probe.verdicts.insert(link.link, true);
            else
                host.probe.failures.insert(link.link, link.verdict);
        }
        const DropLog log = Drop(host, links);
        const auto found = std::find_if(log.raw.begin(), log.raw.end(),
                                        [](const LogLine& l) { return l.facts.kind == LogKind::WebUnreachable; });
        if (!row.line) {
            EXPECT_EQ(found, log.raw.end());
            continue;
        }
        ASSERT_NE(found, log.raw.end());
        // The run's last line, in red; each link keeps its own line.
        EXPECT_EQ(&*found, &log.raw.last());
        EXPECT_TRUE(found->problem());
        EXPECT_TRUE(found->text.toString().startsWith(QString::fromUtf16(row.line)))
            << found->text.toString().toStdString();
        EXPECT_EQ(log.lines.filter(u"! リンク切れ："_s).size(), row.links.size());
    }
}

TEST(WebSettingsTest, AMovedLinkSaysWhereItWent)
{
    TestHost host;
    const QString link = u"http://user:secret@city.example/old.htm"_s;
    host.probe.failures.insert(link, ProbeVerdict::Failed(ProbeFailure::HttpStatus, 301, "https://city.example/new.htm"));
    const DropLog log = Drop(host, {link});
    const auto broken = std::find_if(log.raw.begin(), log.raw.end(),
                                     [](const LogLine& l) { return l.facts.kind == LogKind::Broken; });
    ASSERT_NE(broken, log.raw.end());
    EXPECT_EQ(broken->text, u"リンク切れ：http://user:***@city.example/old.htm"_s);
    EXPECT_EQ(broken->facts.location, u"https://city.example/new.htm"_s);
    EXPECT_EQ(host.log.reason(int(broken - log.raw.begin())),
              u"HTTP 301 が返されました\n移動先：https://city.example/new.htm"_s);
}

} // namespace
