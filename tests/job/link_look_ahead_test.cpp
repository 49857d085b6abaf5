#include "job/FormatBillDocument.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// The links handed over ahead are exactly those the checks then probe, in the same order: the
// look-ahead applies the same line rules with the same settings.
TEST(LinkLookAhead, HandsOverExactlyTheLinksTheChecksWillProbe)
{
    TempDir dir;
    const QString path = dir.write(
        "gian.htm",
        Sjis(QStringLiteral(
            "<p><a href=\"http://a.test/1\">一</a></p>\r\n"
            "<hr size=2 width=\"100%\" noshade href=\"http://rule.test/\"\r\n" // replaced: not checked
            "href=\"http://skip.test/\"\r\n"                      // tag-skip, no '>': kept and checked
            "align=center> <a href=\"http://closing.test/\">\r\n" // closes the tag: dropped
            "<table cellspacing=3 border=0 <a href=\"http://cell.test/\">\r\n" // rewritten: not checked
            "<table cellspacing=0 border=0 <a href=\"http://zero.test/\">\r\n" // kept and checked
            "<img src=\"../../AppData/Roaming/Microsoft/Word/gian.files/i.png\"> <a "
            "href=\"http://tmp.test/\">\r\n"
            "<a href=\"HTTPS://b.test/%E4%BA%88\"> <a href=\"http://second.test/\">\r\n"
            "<a href=\"mailto:x@y.jp\"> <a href=\"local.htm\">\r\n")));
    TestHost host;
    FormatBillDocument(host, path, false);
    EXPECT_EQ(host.probe.prefetched,
              (QStringList{"http://a.test/1", "http://skip.test/", "http://zero.test/", "http://tmp.test/",
                           QStringLiteral("HTTPS://b.test/予")}));
    EXPECT_EQ(host.probe.prefetched, host.probe.asked);
}

// The look-ahead starts when the first web link is checked, whatever the line around it holds: a
// link spelled without "://" starts it too.
TEST(LinkLookAhead, StartsAtTheFirstWebLinkHoweverItIsWritten)
{
    TempDir dir;
    const QString path = dir.write("gian.htm",
                                   "<a href=\"local.htm\">\r\n"
                                   "<a href=\"http%3A%2F%2Fa.test%2F\">\r\n"
                                   "<a href=\"mailto:x@y.jp\">\r\n");
    TestHost host;
    FormatBillDocument(host, path, false);
    EXPECT_EQ(host.probe.prefetched, QStringList{"http://a.test/"});
    EXPECT_EQ(host.probe.prefetched, host.probe.asked);
}

TEST(LinkLookAhead, StopsQuietlyWhereTheReadLoopWillFail)
{
    TempDir dir;
    const QString path
        = dir.write("gian.htm", "<a href=\"http://a.test/\">\r\n<hr\r\n<a href=\"http://b.test/\">\r\n");
    TestHost host;
    host.settings.set(Setting::RuleWidth, "12a");
    FormatBillDocument(host, path, false);
    EXPECT_EQ(host.probe.prefetched, QStringList{"http://a.test/"});
    EXPECT_EQ(host.probe.asked, QStringList{"http://a.test/"});
    EXPECT_EQ(host.logLines().at(3), "! '12a' は整数ではありません");
}

// Only the failures the read loop meets again end the look-ahead quietly: anything else that
// goes wrong while it works is not hidden, but logged in red, and the document is left as it was.
TEST(LinkLookAhead, AnUnexpectedErrorIsNotSwallowed)
{
    struct ThrowingProbe : CannedProbe {
        std::function<void()> fail;
        void Prefetch(const QString&) override { fail(); }
    };
    const struct {
        const char* name;
        std::function<void()> fail;
        QString logged;
    } rows[] = {
        {"no memory", [] { throw std::bad_alloc(); }, QStringLiteral("! メモリが不足しています")},
        {"a library's fault", [] { throw std::length_error("vector"); },
         QStringLiteral("! 予期しないエラーが発生しました")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QByteArray original = "<a href=\"http://a.test/\">\r\n<hr>\r\n";
        const QString path = dir.write("gian.htm", original);
        TestHost host;
        ThrowingProbe probe;
        probe.fail = row.fail;
        host.probeOverride = &probe;
        FormatBillDocument(host, path, false);
        EXPECT_TRUE(host.logLines().contains(row.logged)) << host.logLines().join(u'\n').toStdString();
        EXPECT_EQ(dir.read("gian.htm"), original);
    }
}

} // namespace
