// Which hosts a bypass list names, and where a moved link's Location leads.

#include "support/LoopbackHttpServer.h"
#include "web/CurlWebProbe.h"
#include "web/MovedLocation.h"
#include "web/ProxyRoutes.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::CannedAnswer;
using test::LoopbackHttpServer;

TEST(ProxyBypass, NamesHostsAsTheInternetOptionsAndNoProxyDo)
{
    struct Row {
        QString bypass;
        QString host;
        bool named;
    };
    const Row rows[] = {
        {u""_s, u"city.example"_s, false},
        {u"*"_s, u"city.example"_s, true},
        {u"city.example"_s, u"CITY.example"_s, true},
        {u"city.example"_s, u"www.city.example"_s, true},
        {u"city.example"_s, u"notcity.example"_s, false},
        {u"*.city.example"_s, u"www.city.example"_s, true},
        {u".city.example"_s, u"city.example"_s, false},
        {u"<local>"_s, u"intranet"_s, true},
        {u"<local>"_s, u"intra.city"_s, false},
        {u"10.1.2.3"_s, u"10.1.2.3"_s, true},
        {u"2.3"_s, u"10.1.2.3"_s, false},
        {u"a.example, b.example;c.example"_s, u"c.example"_s, true},
        {u"a.example b.example"_s, u"b.example"_s, true},
        {u"[::1]"_s, u"[::1]"_s, true},
        {u"::1"_s, u"[::1]"_s, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BypassNames(row.bypass, row.host), row.named) << row.bypass.toStdString() << " / " << row.host.toStdString();
}

TEST(MovedLocation, ResolvedAgainstTheLinkMaskedAndEscaped)
{
    struct Row {
        QString link;
        QByteArray location;
        QString shown;
    };
    const Row rows[] = {
        {u"http://city.example/a/b.htm"_s, "https://city.example/a/b.htm", u"https://city.example/a/b.htm"_s},
        {u"http://city.example/a/b.htm"_s, "/new/", u"http://city.example/new/"_s},
        {u"http://city.example:8080/a/b.htm"_s, "c.htm", u"http://city.example:8080/a/c.htm"_s},
        {u"http://city.example/"_s, "https://user:secret@city.example/", u"https://user:***@city.example/"_s},
        {u"http://city.example/"_s, "/a\x1b[31mb", u"http://city.example/a%1B[31mb"_s},
        {u"http://city.example/"_s, "/\xe4\xba\x88.htm", u"http://city.example/%E4%BA%88.htm"_s},
        {u"http://city.example/"_s, "", QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MovedLocation(row.link, row.location), row.shown) << row.location.toStdString();
}

TEST(MovedLocation, TheProbeKeepsARedirectsLocation)
{
    LoopbackHttpServer server;
    server.setAnswer("/old.htm", CannedAnswer::Status(301, "Moved", {"Location: /new.htm"}));
    CurlWebProbe probe;
    const ProbeVerdict verdict = probe.Check(server.url(u"/old.htm"_s));
    EXPECT_EQ(verdict.failure, ProbeFailure::HttpStatus);
    EXPECT_EQ(verdict.httpStatus, 301);
    EXPECT_EQ(verdict.location, "/new.htm");
}

} // namespace
} // namespace tarvelo
