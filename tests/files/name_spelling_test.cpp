// How link paths are spelled on disk: exact names first, else the same name ignoring case.

#include "files/NameSpelling.h"
#include "files/PathUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <optional>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

QString Native(const QString& path)
{
    return QString(path).replace(u'/', kPathSeparator);
}

TEST(NameSpelling, FindsEachNameExactlyOrIgnoringCase)
{
    test::TempDir dir;
    for (const QString& name : {u"Shiryou.htm"_s, u"Sub/page.htm"_s, u"Ä.htm"_s, u".Hidden.htm"_s})
        dir.write(name, "");
    const bool caseSensitive = !kFileNamesIgnoreCase;
    if (caseSensitive) {
        dir.write(u"A.htm"_s, "");
        dir.write(u"a.htm"_s, "");
    }
    const QString base = QDir::toNativeSeparators(dir.path()) + kPathSeparator;

    struct Row {
        QString relative;
        std::optional<QString> spelled;
    };
    QList<Row> rows = {
        {u"Shiryou.htm"_s, u"Shiryou.htm"_s},
        {u"shiryou.htm"_s, u"Shiryou.htm"_s},
        {u"sub/PAGE.htm"_s, u"Sub/page.htm"_s},
        {u"Sub/../SHIRYOU.HTM"_s, u"Sub/../Shiryou.htm"_s},
        {u"./shiryou.htm"_s, u"./Shiryou.htm"_s},
        {u"ä.htm"_s, u"Ä.htm"_s},
        {u".hidden.htm"_s, u".Hidden.htm"_s},
        {u"missing.htm"_s, std::nullopt},
        {u"sub/missing.htm"_s, std::nullopt},
        {u"nothing/page.htm"_s, std::nullopt},
        {u"shiryou.htm/x"_s, std::nullopt},
    };
    if (caseSensitive) {
        // Of two names that differ in case only, the first in code unit order answers.
        rows.append({u"a.HTM"_s, u"A.htm"_s});
        rows.append({u"a.htm"_s, u"a.htm"_s});
    }
    NameSpellingCache cache;
    for (int pass = 0; pass < 2; ++pass) { // the second pass answers from the cache
        for (const Row& row : rows) {
            SCOPED_TRACE(row.relative.toStdString());
            const std::optional<QString> spelled = cache.SpellingOnDisk(base, Native(row.relative));
            ASSERT_EQ(spelled.has_value(), row.spelled.has_value());
            if (spelled) {
                EXPECT_EQ(spelled->toStdString(), Native(*row.spelled).toStdString());
            }
        }
    }

    // Answers hold until cleared.
    dir.write(u"missing.htm"_s, "");
    EXPECT_FALSE(cache.SpellingOnDisk(base, u"missing.htm"_s));
    cache.Clear();
    EXPECT_EQ(cache.SpellingOnDisk(base, u"MISSING.htm"_s), std::optional<QString>(u"missing.htm"_s));
}

TEST(NameSpelling, NamesIgnoringCaseAreUpperCasedUnitByUnit)
{
    EXPECT_EQ(NameIgnoringCase(u"shiryou.Htm"_s), u"SHIRYOU.HTM"_s);
    EXPECT_EQ(NameIgnoringCase(u"äｂ資料"_s), u"ÄＢ資料"_s);
    EXPECT_EQ(NameIgnoringCase(u"ß"_s), u"ß"_s); // no one-unit upper case: stays as it is
}

} // namespace
} // namespace tarvelo
