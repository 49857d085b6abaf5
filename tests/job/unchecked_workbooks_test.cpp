// Workbooks a document's job leaves unchecked are told in plain notes after the document's lines.

#include "job/FormatBillDocument.h"

#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using test::Sjis;
using test::TempDir;
using test::TestHost;

TEST(UncheckedWorkbooksTest, NotesFollowTheDocumentsLinesWhenAWorkbookGoesUnchecked)
{
    struct Row {
        const char* name;
        QString settlementFolder;
        QStringList links;      // of the document, each on a line of its own
        QStringList sheetPages; // files made beside the document
        QStringList afterDone; // the lines after "...の整形が完了しました。", before the closing blank
    };
    const QString noWorkbook
        = QStringLiteral(" は予算書フォルダ（yosan）にも決算書フォルダ（%"
                         "1）にもリンクしていません。ワークブックのシートは確認していません。");
    const QString hint = QStringLiteral(
        "リンク先 %1 はワークブックのページです（シート %2 があります）が、フォルダ %3 "
        "は「予算書フォルダ名」（yosan）"
        "でも「決算書フォルダ名」（%"
        "4）でもないため、そのシートは確認していません。「予算書フォルダ名」と「決算書フォルダ名」の"
        "設定を確かめてください。");
    const Row rows[] = {
        {"the settlement workbook is walked",
         QStringLiteral("kessan"),
         {QStringLiteral("kessan/r04.htm")},
         {QStringLiteral("kessan/r04.files/sheet001.htm")},
         {QStringLiteral("決算書のリンクチェックを開始します。"),
          QStringLiteral("決算書のリンクチェックを完了しました。")}},
        {"a mistyped settlement folder",
         QStringLiteral("kesan"),
         {QStringLiteral("kessan/r04.htm")},
         {QStringLiteral("kessan/r04.files/sheet001.htm")},
         {QStringLiteral("@") + noWorkbook.arg(QStringLiteral("kesan")),
          hint.arg(QStringLiteral("kessan/r04.htm"), QStringLiteral("r04.files/sheet001.htm"),
                   QStringLiteral("kessan"), QStringLiteral("kesan"))}},
        {"a blank settlement folder",
         QStringLiteral(" "),
         {QStringLiteral("kessan/r04.htm")},
         {QStringLiteral("kessan/r04.files/sheet001.htm")},
         {QStringLiteral("@") + noWorkbook.arg(QStringLiteral(" ")),
          hint.arg(QStringLiteral("kessan/r04.htm"), QStringLiteral("r04.files/sheet001.htm"),
                   QStringLiteral("kessan"), QStringLiteral(" "))}},
        {"pages without sheet pages beside them",
         QStringLiteral("kessan"),
         {QStringLiteral("shiryou/a.htm"), QStringLiteral("b.htm")},
         {},
         {QStringLiteral("@") + noWorkbook.arg(QStringLiteral("kessan"))}},
        {"a workbook walked and another one in a folder of papers",
         QStringLiteral("kessan"),
         {QStringLiteral("shiryou/betsu.htm"), QStringLiteral("kessan/r04.htm")},
         {QStringLiteral("kessan/r04.files/sheet001.htm"),
          QStringLiteral("shiryou/betsu.files/sheet001.htm")},
         {QStringLiteral("決算書のリンクチェックを開始します。"),
          QStringLiteral("決算書のリンクチェックを完了しました。"),
          hint.arg(QStringLiteral("shiryou/betsu.htm"), QStringLiteral("betsu.files/sheet001.htm"),
                   QStringLiteral("shiryou"), QStringLiteral("kessan"))}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        TestHost host;
        host.settings.set(Setting::SettlementFolder, row.settlementFolder);
        QString document;
        for (const QString& link : row.links) {
            document += QStringLiteral("<a href=\"%1\">\r\n").arg(link);
            dir.write(link, "<html>\r\n");
        }
        for (const QString& page : row.sheetPages)
            dir.write(page, "<html>\r\n");
        const QString path = dir.write(QStringLiteral("gian.htm"), Sjis(document));

        FormatBillDocument(host, path, false);

        QStringList expected{path + QStringLiteral("の整形を開始します。"),
                             path + QStringLiteral("の整形が完了しました。")};
        for (const QString& line : row.afterDone)
            expected.append(line.startsWith(u'@') ? path + line.sliced(1) : line);
        expected.append(QStringLiteral(" "));
        EXPECT_EQ(host.logLines(), expected);
        for (const LogLine& line : host.log.lines())
            EXPECT_FALSE(line.problem()) << line.text.toString().toStdString(); // notes, never problems
    }
}

} // namespace
} // namespace tarvelo
