// Linux only: devices, FIFOs and the identity checks are made with POSIX means (mknod, mkfifo,
// rename behind the job's back while it runs in a child).
// What a job must never do to a document: overwrite one that changed while it ran, put a plain
// file in the place of a device or a pipe (or wait on one for ever), or change the bytes of a
// line that no rule changes.

#include "job/FormatBillDocument.h"

#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarvelo {
namespace {

using test::TempDir;
using test::TestHost;

const QString kChanged = QStringLiteral(" は処理中に変更されたため、書き換えませんでした");
const QString kNotRegular = QStringLiteral(" は通常のファイルではないため、処理しませんでした");

// The document is changed while its job waits on the web (the moment at which window messages
// run and an editor may have saved): the job leaves it as it now is and says so in red.
TEST(DocumentSafety, ADocumentChangedWhileItsJobRunsIsNotOverwritten)
{
    struct Row {
        const char* name;
        std::function<void(TempDir&, const QString&)> meanwhile;
        QByteArray after; // of gian.htm; empty: not there
        QByteArray otherAfter;
    };
    const Row rows[] = {
        {"an editor saved", [](TempDir& d, const QString&) { d.write("gian.htm", "editor's newer save\r\n"); },
         "editor's newer save\r\n", "other"},
        {"deleted", [](TempDir&, const QString& doc) { QFile::remove(doc); }, {}, "other"},
        {"swapped for a link", [](TempDir& d, const QString& doc) {
             QFile::remove(doc);
             ASSERT_EQ(::symlink(QFile::encodeName(d.path("other.htm")).constData(),
                                 QFile::encodeName(doc).constData()),
                       0);
         },
         "other", "other"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.write("other.htm", "other");
        const QString doc = dir.write("gian.htm", "<a href=\"http://127.0.0.1:9/x\">x</a>\r\n<hr\r\n>\r\n");
        TestHost host;
        bool done = false;
        host.beforeWebWait = [&] {
            if (!std::exchange(done, true))
                row.meanwhile(dir, doc);
        };

        FormatBillDocument(host, doc, false);

        EXPECT_TRUE(host.logLines().contains(QStringLiteral("! ") + doc + kChanged)) << host.logLines().join(u'\n').toStdString();
        EXPECT_FALSE(host.logLines().join(u'\n').contains(QStringLiteral("の整形が完了しました。")));
        EXPECT_EQ(QFile::exists(doc) ? dir.read("gian.htm") : QByteArray(), row.after);
        EXPECT_EQ(dir.read("other.htm"), row.otherAfter);
        EXPECT_EQ(TempDir::Entries(dir.path()).filter(QStringLiteral(".tarvelo-")), QStringList());
    }
}

// Something that is not a regular file is passed over in red, at once, and left as it is.
TEST(DocumentSafety, DevicesAndPipesNamedLikeADocumentArePassedOver)
{
    struct Row {
        const char* name;
        mode_t type;
        dev_t device;
    };
    const Row rows[] = {
        {"a pipe", S_IFIFO, 0},
        {"a copy of /dev/null", S_IFCHR, makedev(1, 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString doc = dir.path(QStringLiteral("gian.htm"));
        if (::mknod(QFile::encodeName(doc).constData(), row.type | 0644, row.device) != 0)
            GTEST_SKIP() << "cannot make " << row.name << " here";
        for (const bool anyName : {false, true}) {
            TestHost host;
            FormatBillDocument(host, doc, anyName); // would wait for ever on the pipe
            EXPECT_EQ(host.logLines(), QStringList({QStringLiteral("! ") + doc + kNotRegular}));
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(doc).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, row.type);
        }
    }
}

// Lines that no rule changes come back as their own bytes, even where a character has two
// codes (the NEC-selected IBM codes) or is one of the single bytes 0x80, 0xA0, 0xFD to 0xFF.
TEST(DocumentSafety, LinesNoRuleChangesKeepTheirBytes)
{
    TempDir dir;
    const QByteArray kept = "<p>\xED\x40\xEE\xEF\x87\x90 \x80\xA0\xFD\xFE\xFF</p>\r\n";
    const QString doc = dir.write("gian.htm", kept + "<hr\r\n>\r\n" + kept);
    TestHost host;
    FormatBillDocument(host, doc, false);
    EXPECT_EQ(dir.read("gian.htm"),
              kept + "<hr size=1 width=1748 style='width:525pt' noshade style='color:#A0A0A0' align=left>\r\n" + kept);
    EXPECT_FALSE(host.logLines().join(u'\n').contains(u'!'));
}

} // namespace
} // namespace tarvelo
