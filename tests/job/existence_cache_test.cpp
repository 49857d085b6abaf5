#include "job/BillJob.h"
#include "files/FileExistsCache.h"
#include "job/LinkCheck.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

// A job for a document "gian" in a folder of its own.
struct JobInFolder {
    TempDir dir;
    TestHost host;
    BillJob job{host};
    JobInFolder()
    {
        job.document.folder = dir.path() + u'/';
        job.document.name = QStringLiteral("gian");
    }
};

} // namespace

// The job remembers which link targets exist for the whole document, across a wait on the web
// too: no other job of the program runs meanwhile.
TEST(LinkCheckExistence, AnswersHoldAcrossAWaitOnTheWeb)
{
    JobInFolder f;
    auto& [dir, host, job] = f;
    dir.write("a.htm", "");
    const QString local = QStringLiteral("<a href=\"a.htm\">");

    CheckDocumentLink(local, job);
    ASSERT_TRUE(QFile::remove(dir.path("a.htm")));
    CheckDocumentLink(local, job); // taken from what the job knows
    host.beforeWebWait = [&] { dir.write("b.htm", ""); };
    CheckDocumentLink(QStringLiteral("<a href=\"b.htm\">"), job); // known missing before the web check
    CheckDocumentLink(QStringLiteral("<a href=\"http://127.0.0.1/\">"), job);
    CheckDocumentLink(local, job);
    CheckDocumentLink(QStringLiteral("<a href=\"b.htm\">"), job);

    EXPECT_EQ(host.logLines(),
              QStringList({QStringLiteral("! リンク切れ：b.htm"), QStringLiteral("外部リンクチェック中…"),
                           QStringLiteral("! リンク切れ：http://127.0.0.1/"),
                           QStringLiteral("! リンク切れ：b.htm")}));
}

// A document of very many distinct targets does not keep an answer for each: once the cache is
// full it starts again, and what the check kept of a link from before is asked anew as well.
TEST(LinkCheckExistence, AFullCacheStartsAgainWithoutStaleAnswers)
{
    JobInFolder f;
    auto& [dir, host, job] = f;
    dir.write("a.htm", "");
    const QString local = QStringLiteral("<a href=\"a.htm\">");

    CheckDocumentLink(local, job);
    ASSERT_TRUE(QFile::remove(dir.path("a.htm")));
    for (qsizetype i = 0; i < FileExistsCache::kMostKept; ++i)
        CheckDocumentLink(QStringLiteral("<a href=\"missing%1.htm\">").arg(i), job);
    host.log = RunLogModel();
    CheckDocumentLink(local, job);

    EXPECT_EQ(host.logLines(), QStringList{QStringLiteral("! リンク切れ：a.htm")});
}

// What the check keeps of a link's target holds only while the folder settings stay as they were:
// the user may rename the budget folder while the job waits on the web.
TEST(LinkCheckExistence, WorkbookFoldersAreTakenAsTheyNowStand)
{
    JobInFolder f;
    auto& [dir, host, job] = f;
    dir.write("r06/r06.htm", "");
    const QString local = QStringLiteral("<a href=\"r06/r06.htm\">");

    EXPECT_EQ(CheckDocumentLink(local, job), std::nullopt);
    host.beforeWebWait = [&] { host.settings.set(Setting::BudgetFolder, QStringLiteral("r06")); };
    CheckDocumentLink(QStringLiteral("<a href=\"http://127.0.0.1/\">"), job);
    EXPECT_EQ(CheckDocumentLink(local, job), std::optional<QString>(QStringLiteral("r06")));
    host.settings.set(Setting::BudgetFolder, QStringLiteral("yosan"));
    EXPECT_EQ(CheckDocumentLink(local, job), std::nullopt);
}
