// Links fixed in the rewrite: which links get which fix, what the document and the log then hold,
// and what checking only and a document that is not rewritten do with the fixes.

#include "job/FormatBillDocument.h"
#include "job/LinkFixSetting.h"

#include "files/NameSpelling.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvelo {
namespace {

using test::Sjis;
using test::TempDir;
using test::TestHost;

const QString kFixed = QStringLiteral("リンクを修正しました：");
const QString kFixable = QStringLiteral("修正できます：");

// A bill folder "gikai" with the files its links reach (or miss).
class LinkFixTest : public ::testing::Test {
protected:
    TempDir dir;
    TestHost host;

    void SetUp() override
    {
        for (const char* file :
             {"gikai/shiryou/setsumei.htm", "gikai/資料/説明.htm", "gikai/資料/setsumei.htm",
              "gikai/my docs/a b.htm", "gikai/x.htm", "gikai/sub/gikai/x.htm", "gikai/参考　資料.htm"})
            dir.write(QString::fromUtf8(file), "<html>");
        // The heading that the links with "#p2" lead to.
        dir.write(QStringLiteral("gikai/shiryou/setsumei.htm"), "<html><h2 id=p2>");
        host.settings.setFixLinks(true);
    }

    // The log lines of the document's read phase: after its start line, up to its done line.
    QStringList readPhaseLines() const
    {
        QStringList lines = host.logLines();
        lines.removeFirst();
        const qsizetype done
            = lines.indexOf(QRegularExpression(QStringLiteral(".*の(整形|チェック)が完了しました。")));
        return done < 0 ? lines : lines.first(done);
    }
};

// A document holding one link, in either encoding; beside the link, in its line, characters that
// have two codes in code page 932 (written back as they were).
QByteArray Document(const QString& link, bool utf8)
{
    const QString line = QStringLiteral("<p><a href=\"%1\">資料</a>　</p>").arg(link);
    if (utf8)
        return "\xEF\xBB\xBF<html><body>\r\n" + line.toUtf8() + "\r\n</body></html>\r\n";
    return "<html><body>\r\n<p>\xED\x40" + Sjis(line) + "\x87\x90\r\n</body></html>\r\n";
}

TEST_F(LinkFixTest, LinksWhoseFixIsCertainAreFixedInPlace)
{
    struct Row {
        const char* name;
        const char* link;
        const char* fixed;                    // nullptr: left as it is
        bool namesDifferByCaseOnDisk = false; // the row needs two names that differ only in case
    } rows[] = {
        {"other case", "shiryou/Setsumei.htm", "shiryou/setsumei.htm"},
        {"backslash", "shiryou\\setsumei.htm", "shiryou/setsumei.htm"},
        {"both, fragment kept", "Shiryou\\SETSUMEI.htm#p2", "shiryou/setsumei.htm#p2"},
        {"query kept", "shiryou/Setsumei.htm?x=1&y", "shiryou/setsumei.htm?x=1&y"},
        {"after a dot segment", "./sub/../Shiryou/setsumei.htm", "./sub/../shiryou/setsumei.htm"},
        {"Japanese name", "資料/説明.HTM", "資料/説明.htm"},
        {"escapes kept", "My%20Docs/A+B.htm", "my%20docs/a+b.htm"},
        {"escaped Japanese folder", "%E8%B3%87%E6%96%99/Setsumei.htm", "%E8%B3%87%E6%96%99/setsumei.htm"},
        {"own disk, file URL", "file:///C:/Users/shokuin/Desktop/gikai/shiryou/setsumei.htm",
         "shiryou/setsumei.htm"},
        {"own disk, drive and backslash", "C:\\Users\\shokuin\\GIKAI\\資料\\説明.htm#top",
         "資料/説明.htm#top"},
        {"own disk, escapes kept", "file:///C:/Users/a/gikai/my%20docs/a%20b.htm", "my%20docs/a%20b.htm"},
        {"own disk, one of two tails", "file:///C:/Users/a/gikai/old/gikai/shiryou/setsumei.htm",
         "shiryou/setsumei.htm"},
        {"own disk, two tails that both name a file", "file:///C:/Users/a/gikai/sub/gikai/x.htm", nullptr},
        {"own disk, a tail that is a folder", "file:///C:/Users/a/gikai/shiryou", nullptr},
        {"own disk, a tail that names no file", "file:///C:/Users/a/gikai/shiryou/nai.htm", nullptr},
        {"own disk, not through the document's folder", "file:///C:/Users/a/Desktop/shiryou/setsumei.htm",
         nullptr},
        {"own disk, tail only by case", "file:///C:/Users/a/gikai/Shiryou/setsumei.htm", nullptr},
        {"full-width space on disk", "参考　資料.HTM", nullptr},
        {"no file in any case", "shiryou/Nai.htm", nullptr},
        {"two names on disk", "AMB.htm", nullptr, true},
        {"already right", "shiryou/setsumei.htm", nullptr},
        {"a web link", "http://127.0.0.1:9/Shiryou\\a.htm", nullptr},
    };
    if (!kFileNamesIgnoreCase) {
        dir.write(QStringLiteral("gikai/Amb.htm"), "<html>");
        dir.write(QStringLiteral("gikai/amb.htm"), "<html>");
    }
    for (const bool utf8 : {false, true}) {
        for (const Row& row : rows) {
            if (row.namesDifferByCaseOnDisk && kFileNamesIgnoreCase)
                continue; // such a folder cannot be made there
            SCOPED_TRACE(testing::Message() << row.name << (utf8 ? ", UTF-8" : ", code page 932"));
            host.log = RunLogModel();
            const QString link = QString::fromUtf8(row.link);
            const QString path = dir.write(QStringLiteral("gikai/gian.htm"), Document(link, utf8));

            FormatBillDocument(host, path, false);

            const QStringList lines = readPhaseLines();
            if (!row.fixed) {
                EXPECT_EQ(dir.read(QStringLiteral("gikai/gian.htm")), Document(link, utf8));
                EXPECT_TRUE(lines.filter(kFixed).isEmpty()) << lines.join(u'\n').toStdString();
                continue;
            }
            const QString fixed = QString::fromUtf8(row.fixed);
            EXPECT_EQ(dir.read(QStringLiteral("gikai/gian.htm")), Document(fixed, utf8));
            EXPECT_EQ(lines, QStringList{kFixed + link + QStringLiteral(" → ") + fixed});
            const LogFacts& facts = host.log.lines()[1].facts;
            EXPECT_EQ(facts.kind, LogKind::LinkFixed);
            EXPECT_EQ(facts.link, link);
            EXPECT_EQ(facts.fixedLink, fixed);
        }
    }
}

// A fix made on a link that still has a problem: the problem is reported as for any link.
TEST_F(LinkFixTest, AFixedLinkIsCheckedAsAnyOther)
{
    const QString path = dir.write(QStringLiteral("gikai/gian.htm"),
                                   Sjis(QStringLiteral("<a href=\"shiryou\\nai.htm\">\r\n"
                                                       "<a href=\"参考　資料\\..\\参考　資料.htm\">\r\n")));

    FormatBillDocument(host, path, false);

    EXPECT_EQ(host.log.lines()[1].facts.target, dir.path(QStringLiteral("gikai/shiryou/nai.htm")));
    EXPECT_EQ(
        readPhaseLines(),
        (QStringList{
            kFixed + QStringLiteral("shiryou\\nai.htm → shiryou/nai.htm"),
            QStringLiteral("! リンク切れ：shiryou/nai.htm"),
            kFixed + QStringLiteral("参考　資料\\..\\参考　資料.htm → 参考　資料/../参考　資料.htm"),
            QStringLiteral("! 全角スペースが含まれているため一部ブラウザでリンク切れになる可能性があります："
                           "参考　資料/../参考　資料.htm")}));
    EXPECT_EQ(dir.read(QStringLiteral("gikai/gian.htm")),
              Sjis(QStringLiteral(
                  "<a href=\"shiryou/nai.htm\">\r\n<a href=\"参考　資料/../参考　資料.htm\">\r\n")));
}

// A link whose name is longer than any file system allows is fixed and checked as a short one.
TEST_F(LinkFixTest, ALinkNamingNoPossibleFileIsFixedAsAShortOne)
{
    const QString name = QString(300, u'a') + QStringLiteral(".htm");
    const QString path = dir.write(QStringLiteral("gikai/gian.htm"),
                                   Sjis(QStringLiteral("<a href=\"shiryou\\%1\">\r\n").arg(name)));

    FormatBillDocument(host, path, false);

    EXPECT_EQ(readPhaseLines(),
              (QStringList{kFixed + QStringLiteral("shiryou\\%1 → shiryou/%1").arg(name),
                           QStringLiteral("! リンク切れ：shiryou/%1").arg(name)}));
    EXPECT_EQ(host.log.lines()[1].facts.target, dir.path(QStringLiteral("gikai/shiryou/") + name));
    EXPECT_EQ(host.log.lines()[2].facts.target, dir.path(QStringLiteral("gikai/shiryou/") + name));
    EXPECT_EQ(dir.read(QStringLiteral("gikai/gian.htm")),
              Sjis(QStringLiteral("<a href=\"shiryou/%1\">\r\n").arg(name)));
}

// Checking only, nothing is written: each finding stays and is followed by what the fix would be.
TEST_F(LinkFixTest, CheckingOnlyTellsTheFixAndLeavesBytesAndTimes)
{
    const QByteArray document
        = Sjis(QStringLiteral("<a href=\"shiryou/Setsumei.htm\">\r\n"
                              "<a href=\"shiryou\\setsumei.htm\">\r\n"
                              "<a href=\"file:///C:/Users/a/gikai/shiryou/setsumei.htm\">\r\n"));
    const QString path = dir.write(QStringLiteral("gikai/gian.htm"), document);
    const QDateTime modified = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QStringList entries = TempDir::Entries(dir.path(QStringLiteral("gikai")));
    host.checkOnly = true;

    FormatBillDocument(host, path, false);

    EXPECT_EQ(
        readPhaseLines(),
        (QStringList{QStringLiteral("! 大文字・小文字が異なるため公開先ではリンク切れになります：shiryou/"
                                    "Setsumei.htm（実際のファイル名：shiryou/setsumei.htm）"),
                     kFixable + QStringLiteral("shiryou/Setsumei.htm → shiryou/setsumei.htm"),
                     kFixable + QStringLiteral("shiryou\\setsumei.htm → shiryou/setsumei.htm"),
                     QStringLiteral("! 公開先では参照できないローカルのパスです：file:///C:/Users/a/gikai/"
                                    "shiryou/setsumei.htm"),
                     kFixable
                         + QStringLiteral("file:///C:/Users/a/gikai/shiryou/setsumei.htm → "
                                          "shiryou/setsumei.htm")}));
    EXPECT_EQ(host.log.lines()[2].facts.kind, LogKind::LinkFixable);
    EXPECT_EQ(dir.read(QStringLiteral("gikai/gian.htm")), document);
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), modified);
    EXPECT_EQ(TempDir::Entries(dir.path(QStringLiteral("gikai"))), entries);
}

// A document that turns out not to be rewritten (a malformed link further on) keeps every byte;
// the fixes logged before are said not to be in it, and the later ones are told as fixable.
TEST_F(LinkFixTest, FixesOfADocumentThatIsNotRewrittenAreSaidToBeLost)
{
    const QByteArray document = "<a href=\"shiryou\\setsumei.htm\">\r\n<a href=\"100%.htm\">\r\n"
                                "<a href=\"shiryou/Setsumei.htm\">\r\n";
    const QString path = dir.write(QStringLiteral("gikai/gian.htm"), document);

    FormatBillDocument(host, path, false);

    QStringList lines = host.logLines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(host.log.lines()[2].facts.kind, LogKind::Refused);
    lines.removeAt(2);
    EXPECT_EQ(
        lines.mid(1, 3),
        (QStringList{kFixed + QStringLiteral("shiryou\\setsumei.htm → shiryou/setsumei.htm"),
                     QStringLiteral("! 大文字・小文字が異なるため公開先ではリンク切れになります：shiryou/"
                                    "Setsumei.htm（実際のファイル名：shiryou/setsumei.htm）"),
                     kFixable + QStringLiteral("shiryou/Setsumei.htm → shiryou/setsumei.htm")}));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("! 文書を書き換えなかったため、リンクの修正 1 件は書き込まれていません。")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("gikai/gian.htm")), document);
}

TEST_F(LinkFixTest, TheSwitchIsReadFromItsOwnSectionAndIsOffUnlessOne)
{
    const struct {
        const char* ini;
        bool on;
    } rows[] = {
        {"", false},
        {"[line]\r\nwidth=10\r\n", false},
        {"[links]\r\nfix=1\r\n", true},
        {"[LINKS]\r\nFix = 1 \r\n", true},
        {"[links]\r\nfix=0\r\n", false},
        {"[links]\r\nfix=yes\r\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ini);
        IniFile ini(dir.write(QStringLiteral("set.ini"), row.ini));
        EXPECT_EQ(LinkFixFromIni(ini), row.on);
    }

    // Saved beside the other settings, the switch reads back.
    const QString saved = dir.write(QStringLiteral("saved.ini"), "[line]\r\nwidth=10\r\n");
    for (const bool on : {true, false}) {
        IniFile(saved).WriteStrings({LinkFixEntry(on)});
        EXPECT_EQ(LinkFixFromIni(IniFile(saved)), on);
    }
    EXPECT_TRUE(dir.read(QStringLiteral("saved.ini")).startsWith("[line]\r\nwidth=10\r\n"));
}

} // namespace
} // namespace tarvelo
