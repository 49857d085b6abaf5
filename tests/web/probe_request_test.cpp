// How a link becomes the request of a probe: the parts read from it, the encoded target, the
// Host value, the links that cannot be asked at all, and the password hidden for display.

#include "web/WebLink.h"

#include "text/UrlDecode.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

struct RequestRow {
    const char* name;
    QString link;
    QByteArray connectHost;
    int port;
    QByteArray target;
    QByteArray hostHeader;
    bool tls = false;
    bool ipv6 = false;
    bool credentials = false;
};

TEST(ProbeRequest, BuildsTargetHostAndPortFromTheLink)
{
    const RequestRow rows[] = {
        {"plain", u"http://example.com/a/b.htm"_s, "example.com", 80, "/a/b.htm", "example.com"},
        {"scheme in any case, default https port", u"HTTPS://Example.com:443/"_s, "Example.com", 443, "/",
         "Example.com", true},
        {"https on another port", u"https://h:8443/x"_s, "h", 8443, "/x", "h:8443", true},
        {"http on 443 is not its default", u"http://h:443/"_s, "h", 443, "/", "h:443"},
        {"empty port means the default", u"http://h:/"_s, "h", 80, "/", "h"},
        {"no path", u"http://h"_s, "h", 80, "/", "h"},
        {"query without a path", u"http://h?q=1"_s, "h", 80, "/?q=1", "h"},
        {"blanks", u"http://h/a b/c d.htm"_s, "h", 80, "/a%20b/c%20d.htm", "h"},
        {"UTF-8 in upper-case hex", u"http://h/予算.htm"_s, "h", 80, "/%E4%BA%88%E7%AE%97.htm", "h"},
        {"plus encoded in the path, kept in the query", u"http://h/a+b?x=a+b c"_s, "h", 80,
         "/a%2Bb?x=a+b%20c", "h"},
        {"a literal percent", u"http://h/100%?p=%41"_s, "h", 80, "/100%25?p=%2541", "h"},
        {"marks that are encoded", u"http://h/\"*<>[]^`{|}"_s, "h", 80, "/%22%2A%3C%3E%5B%5D%5E%60%7B%7C%7D",
         "h"},
        {"marks that are not", u"http://h/a~!$&'()=,;:@-_.htm"_s, "h", 80, "/a~!$&'()=,;:@-_.htm", "h"},
        {"control characters", u"http://h/a\tb\u007f"_s, "h", 80, "/a%09b\x7f", "h"},
        {"character outside the BMP", u"http://h/\U0001F600"_s, "h", 80, "/%F0%9F%98%80", "h"},
        {"fragment not sent", u"http://h/page.htm#top"_s, "h", 80, "/page.htm", "h"},
        {"fragment of the query not sent", u"http://h/p?q#frag"_s, "h", 80, "/p?q", "h"},
        {"a # before the query stays in the path", u"http://h/a#b?c"_s, "h", 80, "/a%23b?c", "h"},
        {"user information not sent", u"http://user:pw@h/x"_s, "h", 80, "/x", "h", false, false, true},
        {"user name alone", u"http://user@h/"_s, "h", 80, "/", "h"},
        {"password alone", u"http://:pw@h/"_s, "h", 80, "/", "h"},
        {"empty password", u"http://user:@h/"_s, "h", 80, "/", "h"},
        {"user information up to the last @", u"http://a@b:c@h:81/"_s, "h", 81, "/", "h:81", false, false,
         true},
        {"backslashes before the query", u"http:\\\\h\\dir\\a.htm?x=\\y"_s, "h", 80, "/dir/a.htm?x=%5Cy",
         "h"},
        {"IPv6 literal", u"http://[::1]:8080/"_s, "[::1]", 8080, "/", "[::1]:8080", false, true},
        {"IPv6 literal on the default port", u"https://[::1]/"_s, "[::1]", 443, "/", "[::1]", true, true},
        {"another scheme with a port", u"ftp://h:21/x"_s, "h", 21, "/x", "h:21"},
        {"host outside ASCII in its IDNA form", u"http://例え.テスト/"_s, "xn--r8jz45g.xn--zckzah", 80, "/",
         "xn--r8jz45g.xn--zckzah"},
    };
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<WebRequest> request = BuildWebRequest(row.link);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->connectHost, row.connectHost);
        EXPECT_EQ(request->port, row.port);
        EXPECT_EQ(request->target, row.target);
        EXPECT_EQ(request->hostHeader, row.hostHeader);
        EXPECT_EQ(request->tls, row.tls);
        EXPECT_EQ(request->ipv6, row.ipv6);
        EXPECT_EQ(request->hasCredentials, row.credentials);
    }
}

TEST(ProbeRequest, LinksThatCannotBeAsked)
{
    const QString links[] = {
        u"http.htm"_s,     u"http_files/a.htm"_s,
        u"ftp://h/"_s,  // another scheme needs a port
        u"http:///x"_s, // empty host
        u"http://:80/"_s,  u"http://user:pw@/"_s, u"http://h:0/"_s,   u"http://h:65536/"_s,
        u"http://h:8o/"_s, u"http://h:-1/"_s,     u"http://[::1/"_s,  u"http://[::1]x/"_s,
        u"http://[]/"_s,   u"http://[h]/"_s,      u"http://ho st/"_s, u"http://h\r\nX-Injected: 1/"_s,
        u"http://h%0A/"_s,
    };
    for (const QString& link : links)
        EXPECT_FALSE(BuildWebRequest(link).has_value()) << link.toStdString();
}

TEST(ProbeRequest, SplitsPathAndDocumentName)
{
    const std::optional<WebLinkParts> deep = ParseWebLink(u"http://u:p@h:8/a/b/c.htm?q=1#f"_s);
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(deep->scheme, u"http"_s);
    EXPECT_EQ(deep->userInfo, u"u:p"_s);
    EXPECT_EQ(deep->host, u"h"_s);
    EXPECT_EQ(deep->port, u"8"_s);
    EXPECT_EQ(deep->path, u"/a/b/"_s);
    EXPECT_EQ(deep->document, u"c.htm"_s);
    EXPECT_EQ(deep->query, u"q=1"_s);
    EXPECT_EQ(deep->fragment, u"f"_s);

    const std::optional<WebLinkParts> folder = ParseWebLink(u"http://h/a/"_s);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->path, u"/a/"_s);
    EXPECT_EQ(folder->document, QString());
}

TEST(ProbeRequest, MasksThePasswordForDisplay)
{
    const std::pair<QString, QString> rows[] = {
        {u"http://user:pass@host/x"_s, u"http://user:***@host/x"_s},
        {u"https://u:p@ss@host:8443/"_s, u"https://u:***@host:8443/"_s},
        {u"http://u:p@h?x=a:b@c"_s, u"http://u:***@h?x=a:b@c"_s},
        {u"http:\\\\u:pw@h\\x"_s, u"http:\\\\u:***@h\\x"_s},
        {u"HTTP://u:予算@h/"_s, u"HTTP://u:***@h/"_s},
        {u"http://user@host/"_s, u"http://user@host/"_s},
        {u"http://user:@host/"_s, u"http://user:@host/"_s},
        {u"http://host:80/a:b@c"_s, u"http://host:80/a:b@c"_s},
        {u"http://host/#u:p@x"_s, u"http://host/#u:p@x"_s},
        {u"mailto:u:p@h"_s, u"mailto:u:p@h"_s},
        {u"page.htm"_s, u"page.htm"_s},
    };
    for (const auto& [link, shown] : rows)
        EXPECT_EQ(MaskLinkPassword(link), shown) << link.toStdString();
}

// The log shows the decoded link; its password is found in the link as written, before any
// decoding, so no escaped character can move the end of the user information.
TEST(ProbeRequest, MasksThePasswordOfEverySpellingBeforeDecoding)
{
    const std::pair<QString, QString> rows[] = {
        {u"http://user:se%2Fcret4@host/p"_s, u"http://user:***@host/p"_s},
        {u"http://user:se%3Fcret@host/p"_s, u"http://user:***@host/p"_s},
        {u"http://user:se%23cret@host/p"_s, u"http://user:***@host/p"_s},
        {u"http://user:se%5Ccret@host/p"_s, u"http://user:***@host/p"_s},
        {u"http://user:se%40cret@host/p"_s, u"http://user:***@host/p"_s},
        {u"http://user:%2F%3F%23%5C@host/"_s, u"http://user:***@host/"_s},
        {u"http://user%3Apass@host/"_s, u"http://user:***@host/"_s},
        {u"http://user:p%2Fw@host/a%20b.htm"_s, u"http://user:***@host/a b.htm"_s},
        {u"http://user:plain@host/"_s, u"http://user:***@host/"_s},
        {u"http://host/a%2Fb:c@d"_s, u"http://host/a/b:c@d"_s},
        {u"http://user@host/%2F"_s, u"http://user@host//"_s},
    };
    for (const auto& [written, shown] : rows) {
        SCOPED_TRACE(written.toStdString());
        EXPECT_EQ(MaskedLinkForLog(written, DecodeLink(written)), shown);
    }
}

} // namespace
} // namespace tarvelo
