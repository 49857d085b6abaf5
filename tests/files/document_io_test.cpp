/*
 * Checks how documents pass between disk and lines of text, each test on real files in a temporary
 * folder of its own. Most tests are tables of rows that give the bytes of a file and the lines,
 * encoding, exception text or rewritten bytes expected from them. DocumentLineReader is used in
 * the order Open, then ReadLine until AtEnd, then Close, while LineList loads a file in one call
 * and writes lines back with SaveToFile. Tests of refused or failed saves also compare the old
 * bytes and the folder's entries, so a damaged document or a stray temporary file shows up. The
 * last test covers the removal of temporary copies that an ended run left beside a document.
 */
#include "files/AtomicFileLeftovers.h"
#include "files/AtomicFilePlatform.h"
#include "files/DocumentLineReader.h"
#include "files/LineList.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif
#include "support/TempDir.h"
#include "text/CodePage.h"
#include "text/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

using namespace tarvelo;
using namespace Qt::Literals::StringLiterals;
using tarvelo::test::TempDir;

namespace {

struct ReadResult {
    QStringList lines;
    DocumentEncoding encoding = DocumentEncoding::Ansi;
};

ReadResult ReadDocument(const QString& path)
{
    // The encoding is settled by Open, so it can be taken before the first line is read. AtEnd is
    // asked before each ReadLine, which is how an empty file comes out as no lines and not as one
    // empty line. Exceptions pass through to the test.
    DocumentLineReader reader;
    reader.Open(path);
    ReadResult result;
    result.encoding = reader.encoding();
    while (!reader.AtEnd())
        result.lines.append(reader.ReadLine());
    reader.Close();
    return result;
}

// The message of the exception E that fn throws, or a text saying that none was thrown.
template <class E> QString MessageOf(const std::function<void()>& fn)
{
    // The two fallback texts start with '<', unlike the messages the tests expect, so a wrong or
    // absent exception fails the comparison and the output says which it was.
    try {
        fn();
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        return u"<other exception: "_s + QString::fromUtf8(e.what()) + u'>';
    }
    return u"<nothing thrown>"_s;
}

// Puts each line in brackets so that empty lines can be seen: "a", "", "b" becomes [a][][b]. A
// line of more than 40 units is cut to its first 20 and its length, so 10000 times x ends in
// ...(10000). Long lines that differ only after the cut look alike here, so tests with such lines
// must compare the lists as well.
QString Visible(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines)
        out += u'['
            + (line.size() > 40 ? line.left(20) + u"...("_s + QString::number(line.size()) + u')' : line)
            + u']';
    return out;
}

} // namespace

TEST(DocumentLineReader, LineEndsAreFoundOnTheRawBytes)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // Puts the CR at byte 65536, the last of the first 64 KiB, and its LF at the first byte after
    // it. A reader that looked for the pair inside one buffer of that size would miss it.
    const QString x65535(65535, u'x');
    const Row rows[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"two line ends in a row", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"lone CR is dropped", "a\rb\r\n", {"ab"}},
        {"CR CR LF is one line end", "a\r\r\nb", {"a", "b"}},
        {"CR as the last byte", "a\r\nb\r", {"a", "b"}},
        {"a lone CR as the whole file", "\r", {""}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"empty file", "", {}},
        {"a lone LF", "\n", {""}},
        {"10000-byte line", QByteArray(10000, 'x') + "\r\n", {QString(10000, u'x')}},
        {"CR LF split over two buffers", x65535.toLatin1() + "\r\ny", {x65535, "y"}},
        {"line longer than the buffer with a lone CR",
         QByteArray(100000, 'a') + '\r' + QByteArray(100000, 'b') + '\n',
         {QString(100000, u'a') + QString(100000, u'b')}},
        {"0x1A is an ordinary byte",
         "a\x1A"
         "b\r\n\x1A"
         "c\r\n\x1A",
         {"a\x1A"
          "b",
          "\x1A"
          "c",
          "\x1A"}},
        {"0x00 is an ordinary byte", QByteArray("a\0b\r\n", 5), {QString::fromUtf16(u"a\0b", 3)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const ReadResult read = ReadDocument(dir.write("gian.htm", row.bytes));
        // The shortened form comes first to give a readable failure; the full comparison after it
        // is the one that also covers the middle of long lines.
        EXPECT_EQ(Visible(read.lines), Visible(row.lines));
        EXPECT_EQ(read.lines, row.lines);
    }
}

// Read with the reader and written back with SaveToFile, as the formatting job does.
TEST(DocumentLineReader, RewriteKeepsCrLfDocumentsAndNormalisesTheRest)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        // Differs from bytes only in the rows with bare LFs, lone CRs or an unfinished last line.
        QByteArray rewritten;
        DocumentEncoding encoding;
    };
    // Holds characters that are easily broken: 表 and ソ end in the byte 0x5C, which is a backslash
    // when taken alone, and the half-width ｱﾝ take one byte each. The line with 0x1A checks that
    // this byte does not end the text.
    const QByteArray japanese
        = "<html>\r\n"
          "<p>\x8B\x63\x88\xC4\x91\xE6\x31\x8D\x86 \x95\x5C\x83\x5C \xB1\xDD \x87\x40</p>\r\n"
          "\x1A\r\n"
          "\r\n"
          "</html>\r\n";
    // Starts with the three bytes of the mark. Rows that repeat the text or want it unmarked use
    // mid(3), so that the mark stands once at the front or not at all.
    const QByteArray utf8 = "\xEF\xBB\xBF<p>\xE8\xAD\xB0\xE6\xA1\x88</p>\r\n</html>\r\n";
    // 𠮷 lies outside the basic plane and takes two UTF-16 units, so the repeated text can have a
    // pair of surrogates cut by the end of a buffer.
    const QString utf16Text = u"<p>議案　𠮷野家 ｱ</p>\r\n<a href=\"資料.htm\">\r\n"_s;
    // Writes the mark and then both bytes of each unit in the order asked for: 議 is U+8B70 and
    // becomes 8B 70 in big-endian order and 70 8B in little-endian order.
    const auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            out.append(bigEndian ? high : low);
            out.append(bigEndian ? low : high);
        }
        return out;
    };
    const Row rows[] = {
        {"code page 932, CR LF", japanese, japanese, DocumentEncoding::Ansi},
        {"large enough to be written in pieces", japanese.repeated(10000), japanese.repeated(10000),
         DocumentEncoding::Ansi},
        {"UTF-8 written in pieces", utf8 + utf8.mid(3).repeated(20000), utf8 + utf8.mid(3).repeated(20000),
         DocumentEncoding::Utf8Bom},
        {"UTF-8 with the mark", utf8, utf8, DocumentEncoding::Utf8Bom},
        {"only the UTF-8 mark", "\xEF\xBB\xBF", "\xEF\xBB\xBF", DocumentEncoding::Utf8Bom},
        {"LF, lone CR, no final line end", "a\nb\rc\nd", "a\r\nbc\r\nd\r\n", DocumentEncoding::Ansi},
        {"empty", "", "", DocumentEncoding::Ansi},
        {"UTF-8 declared, without the mark: none added", "<meta charset=utf-8>\r\n" + utf8.mid(3),
         "<meta charset=utf-8>\r\n" + utf8.mid(3), DocumentEncoding::Utf8},
        {"UTF-16LE", utf16(utf16Text, false), utf16(utf16Text, false), DocumentEncoding::Utf16Le},
        {"UTF-16BE, LF only and a lone CR", utf16(u"<p>a\n議\r案</p>"_s, true),
         utf16(u"<p>a\r\n議案</p>\r\n"_s, true), DocumentEncoding::Utf16Be},
        // Pairs of surrogates and the lines fall across the reader's buffers.
        {"UTF-16LE in pieces", utf16(utf16Text.repeated(7000), false), utf16(utf16Text.repeated(7000), false),
         DocumentEncoding::Utf16Le},
        {"only the UTF-16 mark", "\xFE\xFF", "\xFE\xFF", DocumentEncoding::Utf16Be},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", row.bytes);
        const ReadResult read = ReadDocument(path);
        EXPECT_EQ(read.encoding, row.encoding);
        // Only the text of the lines is carried over, not how each one ended, and saving puts CR
        // LF after every line. So "a\nb\rc\nd" is read as a, bc, d and saved as
        // "a\r\nbc\r\nd\r\n", while a file without lines stays empty or keeps just its mark.
        LineList list;
        list.lines = read.lines;
        list.SaveToFile(path, read.encoding);
        const QByteArray rewritten = dir.read("gian.htm");
        // Some rows are hundreds of kilobytes long. Comparing the sizes and then a plain truth
        // value keeps a failure from printing both contents in full; the first 200 bytes in hex
        // are shown instead.
        EXPECT_EQ(rewritten.size(), row.rewritten.size());
        EXPECT_TRUE(rewritten == row.rewritten) << rewritten.left(200).toHex(' ').toStdString();
    }

    // A round trip would also succeed if reading and writing were wrong in the same way, so the
    // decoded text is compared with known characters here. The UTF-8 case also shows that the mark
    // does not become part of the first line.
    TempDir dir;
    EXPECT_EQ(ReadDocument(dir.write("a.htm", japanese)).lines.value(1), u"<p>議案第1号 表ソ ｱﾝ ①</p>"_s);
    EXPECT_EQ(ReadDocument(dir.write("b.htm", utf8)).lines.value(0), u"<p>議案</p>"_s);
}

// The byte-order mark decides first; without one, a declaration in the first 1024 bytes names
// the encoding when it is one the reader knows; otherwise the system code page is used, and a
// declaration it did not follow is kept for the job's note.
TEST(DocumentLineReader, EncodingComesFromTheMarkThenTheDeclaration)
{
    const QByteArray sjisLine = "<p>\x8B\x63\x88\xC4</p>\r\n";         // 議案 in code page 932
    const QByteArray utf8Line = "<p>\xE8\xAD\xB0\xE6\xA1\x88</p>\r\n"; // 議案 in UTF-8
    const auto httpEquiv = [](const char* label) {
        return "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + QByteArray(label)
            + "\">\r\n";
    };
    // 5 + 1020 + 6 = 1031 bytes, so a declaration placed after it begins beyond the first 1024.
    const QByteArray padding = "<!-- " + QByteArray(1020, '-') + " -->\r\n";
    struct Row {
        const char* name;
        QByteArray bytes;
        DocumentEncoding encoding;
        // Compared only in rows read as Ansi; in the others the value has no effect.
        int codePage;
        // The label as the document spells it, when the reader set it aside as one it does not
        // know. It is also empty in the row where the mark overrules a shift_jis declaration.
        QByteArray ignored;
    };
    const Row rows[] = {
        {"nothing declared", sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"the mark wins over a declaration", "\xEF\xBB\xBF<meta charset=shift_jis>\r\n" + utf8Line,
         DocumentEncoding::Utf8Bom, 932, ""},
        {"meta charset utf-8", "<meta charset=utf-8>\r\n" + utf8Line, DocumentEncoding::Utf8, 932, ""},
        {"meta charset, quoted, UTF8", "<head><META CHARSET='UTF8' />\r\n" + utf8Line, DocumentEncoding::Utf8,
         932, ""},
        {"http-equiv utf-8", httpEquiv("utf-8") + utf8Line, DocumentEncoding::Utf8, 932, ""},
        {"http-equiv in capitals, no quotes",
         "<META HTTP-EQUIV=Content-Type CONTENT=text/html;CHARSET=UTF-8>\r\n" + utf8Line,
         DocumentEncoding::Utf8, 932, ""},
        {"shift_jis", httpEquiv("shift_jis") + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"Shift-JIS", httpEquiv("Shift-JIS") + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"sjis", httpEquiv("sjis") + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"x-sjis", httpEquiv("x-sjis") + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"Windows-31J", httpEquiv("Windows-31J") + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"cp932", httpEquiv("cp932") + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"MS_Kanji", "<meta charset=\"MS_Kanji\">\r\n" + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"a declaration past the first 1024 bytes is not looked at",
         padding + "<meta charset=utf-8>\r\n" + sjisLine, DocumentEncoding::Ansi, 932, ""},
        {"another label: read as if none, and kept", httpEquiv("EUC-JP") + sjisLine, DocumentEncoding::Ansi,
         932, "EUC-JP"},
        {"the first declaration counts", "<meta charset=utf-8><meta charset=shift_jis>\r\n" + utf8Line,
         DocumentEncoding::Utf8, 932, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        DocumentLineReader reader;
        reader.Open(dir.write("gian.htm", row.bytes));
        // Encoding, code page and ignored label are all asked for before any line is read, so Open
        // must already have looked at the start of the file.
        EXPECT_EQ(reader.encoding(), row.encoding);
        if (row.encoding == DocumentEncoding::Ansi) {
            EXPECT_EQ(reader.codePage(), row.codePage);
        }
        EXPECT_EQ(reader.ignoredCharset(), row.ignored);
        QStringList lines;
        while (!reader.AtEnd())
            lines.append(reader.ReadLine());
        reader.Close();
        // Every row ends with the line 議案, in whichever encoding, so the last line shows whether
        // the choice was right. For an empty list value(-1) gives an empty string, and the check
        // fails without an index out of range.
        EXPECT_EQ(lines.value(lines.size() - 1), u"<p>議案</p>"_s) << Visible(lines).toStdString();
    }
}

// On a machine of another code page, a document that declares code page 932 is still read in it;
// one that declares nothing is read in the machine's (here Western European, 1252).
TEST(DocumentLineReader, DeclaredCodePage932HoldsOnAMachineOfAnotherCodePage)
{
    // The replacement is not tied to one reader, so it would reach later tests too. The destructor
    // takes it back however the test is left, by a failed assertion or an exception as well.
    struct SystemCodePageReplaced {
        explicit SystemCodePageReplaced(int codePage) { ReplaceSystemCodePage(codePage); }
        ~SystemCodePageReplaced() { ReplaceSystemCodePage(0); }
    } western(1252);
    const QByteArray sjisLine = "<p>\x8B\x63\x88\xC4</p>\r\n";
    TempDir dir;

    DocumentLineReader reader;
    reader.Open(dir.write("declared.htm", "<meta charset=Shift_JIS>\r\n" + sjisLine));
    EXPECT_EQ(reader.codePage(), 932);
    QStringList lines;
    while (!reader.AtEnd())
        lines.append(reader.ReadLine());
    reader.Close();
    EXPECT_EQ(lines.value(1), u"<p>議案</p>"_s);

    // Without a declaration the four bytes 8B 63 88 C4 are taken one at a time in 1252 and give
    // U+2039, c, U+02C6 and U+00C4 instead of two characters.
    const ReadResult undeclared = ReadDocument(dir.write("undeclared.htm", sjisLine));
    EXPECT_EQ(undeclared.lines.value(0), u"<p>\u2039c\u02C6\u00C4</p>"_s);

    // Text written back in the document's code page gives its bytes again.
    LineList list;
    list.lines = lines;
    {
        // SaveToFile is given no encoding here, so the code page in force decides the bytes.
        // Without this scope that would be 1252, which has no 議 or 案. The inner braces end the
        // scope as soon as the file is written.
        const AnsiCodePageScope documentCodePage(932);
        list.SaveToFile(dir.path("declared.htm"));
    }
    EXPECT_EQ(dir.read("declared.htm"), "<meta charset=Shift_JIS>\r\n" + sjisLine);
}

// Each buffer the reader fills is analysed once, before its lines are read, as the bytes the
// lines then come from; the buffers together are the whole file.
TEST(DocumentLineReader, EveryBufferIsAnalysedBeforeItsLines)
{
    TempDir dir;
    QByteArray bytes;
    for (int i = 0; bytes.size() < 300 * 1024; ++i)
        bytes += "line " + QByteArray::number(i) + QByteArray(i % 97, 'x') + (i % 3 ? "\r\n" : "\n");
    const QString path = dir.write("gian.htm", bytes);

    // Keeps a copy of the bytes, since the view points into a buffer that the reader fills again
    // later.
    struct Analysed {
        int slot;
        QByteArray bytes;
    };
    std::map<quint64, Analysed> analysed; // by the number of the read
    std::mutex mutex;                     // analyses may run on the reader's thread
    tarvelo::DocumentLineReader reader;
    reader.Open(path);
    // Set after Open but before the first line. The comparison with the whole file at the end
    // would fail if a buffer had been filled earlier without being analysed.
    reader.SetBufferAnalysis([&](int slot, quint64 fill, QByteArrayView view) {
        std::lock_guard lock(mutex);
        analysed[fill] = Analysed{slot, view.toByteArray()};
    });
    QByteArray lines;
    while (!reader.AtEnd()) {
        // The raw line comes without its LF but still with the CR before it, so adding '\n' to
        // each one must give the file back byte for byte.
        const QByteArrayView raw = reader.ReadRawLine();
        lines += raw.toByteArray() + '\n';
        // Runs from the current line to the end of the buffer. A line put together from two
        // buffers has no such view, and the null data pointer says so.
        const QByteArrayView ahead = reader.LineAndReadAhead();
        if (!ahead.data())
            continue; // a line across two buffers
        std::lock_guard lock(mutex);
        // BufferFill names the read that the current line came from. If it is not in the map, the
        // line was handed out before its buffer was analysed.
        const auto found = analysed.find(reader.BufferFill());
        ASSERT_NE(found, analysed.end());
        EXPECT_EQ(found->second.slot, reader.BufferSlot());
        // As the view reaches to the end of the buffer, it must be the tail of what was analysed
        // under the same number.
        EXPECT_TRUE(found->second.bytes.endsWith(ahead.toByteArray()));
    }
    // The map is read without the lock from here on, which relies on no analysis running after
    // Close.
    reader.Close();
    EXPECT_EQ(lines, bytes);
    QByteArray whole;
    // The map is sorted by read number. Counting up from the first one finds a gap, and joining
    // the buffers in that order must give the file with nothing left out or doubled.
    quint64 expectedFill = analysed.begin()->first;
    for (const auto& [fill, buffer] : analysed) {
        EXPECT_EQ(fill, expectedFill++);
        whole += buffer.bytes;
    }
    EXPECT_EQ(whole, bytes);
}

TEST(DocumentLineReader, BytesThatAreNoCharacterStopTheRead)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        // Open and these lines must succeed, so the error belongs to the line that holds the bad
        // bytes: with 1, "ok" is returned and the next ReadLine throws.
        qsizetype goodLines; // read before the failing one
    };
    const Row rows[] = {
        {"lone lead byte at a line end", "ok\r\nbad\x82\r\nnext\r\n", 1},
        {"lead byte before a byte that is no trail", "ok\r\n\x81\x20\r\n", 1},
        {"unassigned double byte", "\x85\x40", 0},
        {"malformed UTF-8 behind the mark", "\xEF\xBB\xBFok\r\n\xC3\x28\r\n", 1},
        {"code page 932 behind the UTF-8 mark", "\xEF\xBB\xBF\x8B\x63\r\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", row.bytes);
        DocumentLineReader reader;
        reader.Open(path);
        for (qsizetype i = 0; i < row.goodLines; ++i)
            reader.ReadLine();
        // The message names the document and is the same for code page 932 and UTF-8. The bytes
        // are compared afterwards because the message promises that the file was not rewritten.
        EXPECT_EQ(MessageOf<EncodingError>([&] { reader.ReadLine(); }),
                  path + u" には文字コードを変換できないバイト列が含まれているため、書き換えませんでした"_s);
        reader.Close();
        EXPECT_EQ(dir.read("gian.htm"), row.bytes);
    }
}

TEST(DocumentLineReader, OpenFailuresCarryTheWindowsCodeAndMessage)
{
    struct Row {
        const char* name;
        std::function<QString(const TempDir&)> path;
        // The Windows error number, expected on other systems too: 2 for a file not found, 3 for a
        // path not found, 5 for access denied.
        int code;
        // When true, message is only the beginning and the path follows it. The path is not known
        // until the row's folder exists, so it cannot stand in the table.
        bool messageNamesPath;
        QString message;
    };
    const Row rows[] = {
        {"missing file", [](const TempDir& d) { return d.path("none.htm"); }, 2, false,
         u"指定されたファイルが見つかりません"_s},
        {"missing folder", [](const TempDir& d) { return d.path("none/gian.htm"); }, 3, true,
         u"不正なファイル名 - "_s},
        {"a file where a folder was expected",
         [](const TempDir& d) { return d.write("f.htm", "x") + u"/gian.htm"_s; }, 3, true,
         u"不正なファイル名 - "_s},
        {"name too long for the system", [](const TempDir& d) { return d.path(QString(300, u'n')); }, 3, true,
         u"不正なファイル名 - "_s},
        {"a folder as the document", [](const TempDir& d) { return d.mkdir("gian.htm"); }, 5, false,
         u"ファイルへのアクセスが拒否されました"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = row.path(dir);
        DocumentLineReader reader;
        try {
            reader.Open(path);
            // Reached only when Open throws nothing. It records the failure and goes on, so isOpen
            // is still checked.
            ADD_FAILURE() << "Open succeeded";
        } catch (const FileError& e) {
            EXPECT_EQ(e.code(), row.code);
            EXPECT_EQ(e.message(), row.messageNamesPath ? row.message + path : row.message);
        }
        EXPECT_FALSE(reader.isOpen());
    }
}

TEST(LineListSave, RefusedWritesLeaveTheDocumentAsItWas)
{
    TempDir dir;
    LineList list;
    list.Add(u"新しい行"_s);

    const QString readOnly = dir.write("gian.htm", "old\r\n");
    // Without this the save would succeed and the test would prove nothing, hence the assertion.
    ASSERT_TRUE(QFile::setPermissions(
        readOnly, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(MessageOf<CannotCreateFile>([&] { list.SaveToFile(readOnly); }),
              u"ファイル \""_s + readOnly + u"\" を作成できません。アクセスが拒否されました"_s);
    EXPECT_EQ(dir.read("gian.htm"), "old\r\n");

    const QString inMissingFolder = dir.path("none/gian.htm");
    EXPECT_EQ(MessageOf<CannotCreateFile>([&] { list.SaveToFile(inMissingFolder); }),
              u"ファイル \""_s + inMissingFolder + u"\" を作成できません。指定されたパスが見つかりません"_s);
    // Neither refused save may leave a temporary file beside the document.
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// A file-size limit set in a child process stands in for a full disk; Windows has neither the
// limit nor fork, and a full disk there would need a volume of its own.
#ifndef _WIN32
TEST(LineListSave, FailedWriteIsAStreamErrorAndKeepsTheOldBytes)
{
    TempDir dir;
    const QByteArray oldBytes(2000, 'o');
    const QString path = dir.write("gian.htm", oldBytes);
    LineList list;
    // Each line takes 13 bytes in code page 932 with its CR LF, so 1000 lines need about 13000
    // bytes and pass the limit of 4096 part of the way through. The old 2000 bytes fit within it.
    for (int i = 0; i < 1000; ++i)
        list.Add(u"<p>議案</p>"_s);

    // The message is compared inside the child and only the verdict comes back. The file is then
    // checked from the parent, where the limit does not apply.
    EXPECT_TRUE(test::InChildWithFileSizeLimit(4096, [&] {
        return MessageOf<WriteFailed>([&] { list.SaveToFile(path); }) == u"ストリームへの書き込みエラー"_s;
    }));
    EXPECT_EQ(dir.read("gian.htm"), oldBytes);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}
#endif

// Loading a list follows other rules than DocumentLineReader: a lone CR ends a line instead of
// being dropped, U+0000 ends the text, and bytes that are no character are replaced in code page
// 932 instead of stopping the read. Code moved from one to the other would change results.
TEST(LineListLoad, MarksLineEndsAndTheEndOfText)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // Contents with zero bytes are given with their length, because a plain literal would end at
    // the first zero. In "abcdefg\r\n" the CR is the eighth unit and the LF the ninth, which tests
    // a search that takes eight units at a time.
    const Row rows[] = {
        {"code page 932", "\x8B\x63\x88\xC4\r\nb", {u"議案"_s, "b"}},
        {"invalid code page 932 bytes get the substitute", "\x85\x40", {u"・"_s}},
        {"UTF-8 mark", "\xEF\xBB\xBF\xE8\xAD\xB0\r\n", {u"議"_s}},
        {"UTF-16LE mark",
         QByteArray("\xFF\xFE"
                    "a\0\n\0\x70\x8B",
                    8),
         {"a", u"議"_s}},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0a\0\r\x8B\x70", 8), {"a", u"議"_s}},
        {"lone CR ends a line", "a\rb\r\rc", {"a", "b", "", "c"}},
        {"mixed line ends, the last starts no line", "a\r\nb\nc\r", {"a", "b", "c"}},
        {"line ends among longer lines",
         "abcdefghij\r\nklmnopqrstu\rvwxyz0123456\n7",
         {"abcdefghij", "klmnopqrstu", "vwxyz0123456", "7"}},
        {"CR LF across eight units", "abcdefg\r\nhijklmnopq\r\r\n", {"abcdefg", "hijklmnopq", ""}},
        {"U+0000 ends the text", QByteArray("a\r\nb\0c\r\nd", 10), {"a", "b"}},
        {"0x1A is ordinary",
         "a\x1A"
         "b",
         {"a\x1A"
          "b"}},
        {"only a mark", "\xEF\xBB\xBF", {}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        LineList list;
        // Must be gone after loading, which replaces the lines and does not add to them.
        list.Add("left over");
        list.LoadFromFile(dir.write("sheet001.htm", row.bytes));
        EXPECT_EQ(Visible(list.lines), Visible(row.lines));
    }
}

TEST(LineListLoad, FailuresLeaveTheListAsItWas)
{
    TempDir dir;
    LineList list;
    list.Add("kept");
    const QString missing = dir.path("sheet001.htm");
    EXPECT_EQ(MessageOf<CannotOpenFile>([&] { list.LoadFromFile(missing); }),
              u"ファイル "_s + missing + u" は開けません。 指定されたファイルが見つかりません "_s);
    const QString folder = dir.mkdir("folder.htm");
    EXPECT_EQ(MessageOf<CannotOpenFile>([&] { list.LoadFromFile(folder); }),
              u"ファイル "_s + folder + u" は開けません。 アクセスが拒否されました "_s);
    // Begins with a good line, so a load that filled the list as it went would leave "ok" behind
    // when it reached the bad bytes.
    const QString malformed = dir.write("bad.htm", "\xEF\xBB\xBFok\r\n\xC3\x28");
    EXPECT_EQ(MessageOf<EncodingError>([&] { list.LoadFromFile(malformed); }),
              u"Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"_s);
    EXPECT_EQ(list.lines, QStringList{"kept"});
}

namespace {

// A name of ours for a copy in `folder` written by process `pid`, made as the replacement makes
// its names (so with this machine's tag) unless another tag is given.
QString OurName(const QString& folder, qint64 pid, const QString& suffix, const QString& machine = QString())
{
    // Captures the machine's tag and the final 16 hex digits of a freshly made name; the process
    // number between them is matched but not kept, as the caller supplies its own.
    static const QRegularExpression parts(u"^\\.tarvelo-([0-9a-f]{8})-[0-9]+-([0-9a-f]{16})\\.tmp$"_s);
    const QRegularExpressionMatch match
        = parts.match(QFileInfo(atomic_file::NewTemporaryNames(folder).complete).fileName());
    // If the form of the names changes, this fails before the rows give misleading results. An
    // ASSERT cannot be used, since it returns without a value.
    EXPECT_TRUE(match.hasMatch());
    // Each arg call fills the lowest places still open: first the tag, then the process number,
    // then the digits and the suffix together. With the tag 0badcafe and process 2147483646 the
    // name starts with .tarvelo-0badcafe-2147483646-.
    return u".tarvelo-%1-%2-%3%4"_s.arg(machine.isEmpty() ? match.captured(1) : machine)
        .arg(pid)
        .arg(match.captured(2), suffix);
}

} // namespace

// A later run removes the complete copies that a killed run left beside the document, and
// nothing else: not a copy still in progress, not one whose writer still runs (another run in
// the same folder) or runs on another machine, not a name that is not ours.
TEST(LeftoverCopies, OnlyCompleteCopiesOfEndedRunsOfThisMachineAreRemoved)
{
    constexpr qint64 kEnded = 2147483646; // no process has this id
    TempDir dir;
    const QString document = dir.write("gian.htm", "whole");
    const QString folder = dir.path();
    struct Row {
        const char* name;
        QString file;
        bool removed;
    };
    // The rows differ from the first in one respect at a time: the suffix, the writer or the
    // machine. Process 1 runs as long as the system does, so it serves as another run that has not
    // ended.
    const Row rows[] = {
        {"a complete copy of an ended run", OurName(folder, kEnded, ".tmp"), true},
        {"a copy in progress of an ended run", OurName(folder, kEnded, ".part"), false},
        {"a complete copy of this run", OurName(folder, atomic_file::CurrentProcessId(), ".tmp"), false},
#ifndef _WIN32
        {"a complete copy of a run that still runs", OurName(folder, 1, ".tmp"), false},
#endif
        {"a complete copy written on another machine", OurName(folder, kEnded, ".tmp", "0badcafe"), false},
        {"a name of an older version, without the writer", u".tarvelo-0123456789abcdef.tmp"_s, false},
        {"a file of another program", u".tarvelo-write-test-a1b2c3"_s, false},
        {"a file of the user", u"gian.tmp"_s, false},
    };
    // Paths are expected with the system's own separators. Only one row is to be removed, so the
    // order in which the folder is searched does not matter.
    QStringList expected;
    for (const Row& row : rows) {
        dir.write(row.file, "copy");
        if (row.removed)
            expected.append(QDir::toNativeSeparators(dir.path(row.file)));
    }

    const QStringList removed = RemoveLeftoverCopies(document);
    EXPECT_EQ(removed, expected);
    // Looks at each file itself, so a copy that was deleted but not reported, or reported but
    // still there, is also found.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QFile::exists(dir.path(row.file)), !row.removed);
    }
    EXPECT_EQ(dir.read("gian.htm"), "whole");
}
