// The job's kept readings of written links hold for the encoding they were read in: a sheet page
// in another encoding than its document decodes the same escapes to another name (or to none).

#include "job/LinkTextCache.h"

#include <gtest/gtest.h>

namespace tarvelo::test {
namespace {

LinkReading ReadingOf(const QString& decoded)
{
    LinkReading reading;
    reading.decoded = decoded;
    return reading;
}

TEST(LinkTextCache, AReadingHoldsOnlyForTheEncodingItWasReadIn)
{
    const QString written = QStringLiteral("%ED%95%9C.htm");
    LinkTextCache cache;
    cache.Keep(written, ReadingOf(QStringLiteral("from the code page")));
    ASSERT_NE(cache.Find(written), nullptr);
    {
        const LinkTextSourceScope utf8(LinkTextSource::Utf8);
        EXPECT_EQ(cache.Find(written), nullptr);
        cache.Keep(written, ReadingOf(QStringLiteral("from UTF-8")));
        ASSERT_NE(cache.Find(written), nullptr);
        EXPECT_EQ(cache.Find(written)->decoded, QStringLiteral("from UTF-8"));
    }
    EXPECT_EQ(cache.Find(written), nullptr); // back in the code page: read anew
    cache.Keep(written, ReadingOf(QStringLiteral("from 932")));
    {
        const AnsiCodePageScope latin(1252);
        EXPECT_EQ(cache.Find(written), nullptr);
    }
}

} // namespace
} // namespace tarvelo::test
