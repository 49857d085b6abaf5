// The settings file: reading by the initialization-file rules, writing all entries in one
// step with every other line kept byte for byte, and failed writes that leave the file whole.

#include "files/IniFile.h"
#include "support/TempDir.h"
#include "text/CodePage.h"
#include "text/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>

// Runs IniFile on real files in a temporary folder: bytes go in through dir.write, ReadString or
// WriteStrings works on them, and the outcome is checked as a returned value or as the file's raw
// bytes. The reading tests fix how sections, keys, blanks, quotes and defaults are treated; the
// writing tests fix line order, untouched bytes and what remains after a refused write. Expected
// bytes are spelled out with their line ends, because CRLF and LF are part of the result. PrintTo
// stands in the global namespace, where QString lives, so that googletest finds it by
// argument-dependent lookup and shows mismatches as quoted text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;

// The eight settings as the window saves them, in table order.
QList<IniEntry> EightSettings()
{
    // The order matters to the from-scratch test: sections are expected in the file as they first
    // appear here, so "space" comes before "dir".
    return {
        {"line", "width", "1748"},    {"line", "length", "525"},   {"line", "size", "1"},
        {"line", "color", "#A0A0A0"}, {"line", "search", "<hr"},   {"space", "spacing", "5"},
        {"dir", "yosan", "yosan"},    {"dir", "kessan", "kessan"},
    };
}

// Expects the write to fail with the settings file's message.
void ExpectWriteFails(IniFile& ini, const QList<IniEntry>& entries)
{
    // ADD_FAILURE is reached only when nothing was thrown. An exception of another type is not
    // caught here and fails the calling test through googletest.
    try {
        ini.WriteStrings(entries);
        ADD_FAILURE() << "the write succeeded";
    } catch (const SettingsNotSaved& e) {
        // The message must begin with the very name the IniFile reports, so that the user sees
        // which file was refused.
        EXPECT_EQ(e.message(), ini.fileName() + u" に書き込めません"_s);
    }
}

TEST(IniRead, ReadingRules)
{
    test::TempDir dir;
    // 3000 is above the 2047 characters that a read returns, so both long entries below have to be
    // cut.
    const QByteArray value3000(3000, 'v');
    // One file holds all the cases, so order counts: the repeated "width" and the second "[line]"
    // come after the first ones, and "[space]" switches to LF ends and closes without any.
    const QString path = dir.write("set.ini",
                                   "stray=before any section\r\n"
                                   "[LINE]\r\n"
                                   "  Width  =  1748 \t\r\n"
                                   "length=\t525\r\n"
                                   "color=\"#A0A0A0\"\r\n"
                                   "search=<hr \r\n"
                                   "quoted=' <hr '\r\n"
                                   "mixed='abc\"\r\n"
                                   "lone=\"\r\n"
                                   "twice=\"\"\"\"\r\n"
                                   "equals=a=b = c\r\n"
                                   "long="
                                       + value3000
                                       + "\r\n"
                                         "quotedlong=\""
                                       + value3000
                                       + "\"\r\n"
                                         "width=second entry of the key is not seen\r\n"
                                         "no equals sign\r\n"
                                         "\r\n"
                                         "[ dir ]\r\n"
                                         "yosan=\r\n"
                                         "kessan=   \r\n"
                                         "[line]\r\n"
                                         "size=the second section of a name is not seen\r\n"
                                         "[space]\n"
                                         "spacing=7\n"
                                         "last=no line end");
    const IniFile ini(path);
    struct Row {
        const char* section;
        const char* key;
        QString expected;
    };
    // Blanks around key and value go first, then one pair of matching quotes: "' <hr '" keeps its
    // inner blanks, four double quotes become two, and "'abc" with a double quote at the end stays
    // whole. The value starts after the first "=", giving "a=b = c". The quoted long value yields
    // 2047 letters with no quote in front, so the quotes are removed before the cut. An empty
    // value is returned as empty, while a line without "=" counts as no key.
    const Row rows[] = {
        {"line", "width", "1748"},
        {"Line", "WIDTH", "1748"},
        {"line", "length", "525"},
        {"line", "color", "#A0A0A0"},
        {"line", "search", "<hr"},
        {"line", "quoted", " <hr "},
        {"line", "mixed", "'abc\""},
        {"line", "lone", "\""},
        {"line", "twice", "\"\""},
        {"line", "equals", "a=b = c"},
        {"line", "long", QString(2047, u'v')},
        {"line", "quotedlong", QString(2047, u'v')},
        {"line", "size", "DEFAULT"},
        {"line", "no equals sign", "DEFAULT"},
        {"line", "stray", "DEFAULT"},
        {"dir", "yosan", ""},
        {"dir", "kessan", ""},
        {"dir", "missing", "DEFAULT"},
        {"nosuch", "width", "DEFAULT"},
        {"space", "spacing", "7"},
        {"space", "last", "no line end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        EXPECT_EQ(ini.ReadString(row.section, row.key, "DEFAULT"), row.expected);
    }
}

TEST(IniRead, MissingFileOrAFolderGivesTheDefault)
{
    test::TempDir dir;
    // A folder bearing the settings file's name must read like a missing file, without an
    // exception.
    dir.mkdir("folder.ini");
    EXPECT_EQ(IniFile(dir.path("set.ini")).ReadString("line", "width", "1748"), "1748");
    EXPECT_EQ(IniFile(dir.path("folder.ini")).ReadString("line", "width", "1748"), "1748");
    EXPECT_EQ(IniFile(dir.path("no/such/set.ini")).ReadString("line", "width", "x"), "x");
}

TEST(IniRead, JapaneseInCodePage932)
{
    test::TempDir dir;
    // Section and key names are decoded as well as values. The characters 予 and 表 have a second
    // byte equal to the ASCII backslash in code page 932, so handling single bytes as characters
    // would damage them.
    const QString path
        = dir.write("set.ini", test::Sjis(u"[dir]\r\nyosan=予算書\r\n[議案]\r\n様式=表\r\n"_s));
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("dir", "yosan", ""), u"予算書"_s);
    EXPECT_EQ(ini.ReadString(u"議案"_s, u"様式"_s, ""), u"表"_s);
}

// The settings are in the machine's code page even while a document of another one is read.
TEST(IniRead, SettingsStayInTheSystemCodePageWhileADocumentDeclaresAnother)
{
    // Setting the code page back in a destructor keeps the replacement from reaching later tests,
    // even when an exception ends this one.
    struct SystemCodePageReplaced {
        explicit SystemCodePageReplaced(int codePage) { ReplaceSystemCodePage(codePage); }
        ~SystemCodePageReplaced() { ReplaceSystemCodePage(0); }
    } western(1252);
    const AnsiCodePageScope document(932);
    test::TempDir dir;
    // Byte C4 is "Ä" in code page 1252 but a half-width katakana in 932, so the value read shows
    // which page was used. The write below checks the other direction: "é" has to become the
    // single byte E9.
    IniFile ini(dir.write("set.ini", "[dir]\r\nyosan=\xC4\r\n"));
    EXPECT_EQ(ini.ReadString("dir", "yosan", ""), u"\u00C4"_s) << "not the half-width katakana of 932";
    ini.WriteString("dir", "kessan", u"\u00E9"_s);
    EXPECT_EQ(dir.read("set.ini"), "[dir]\r\nyosan=\xC4\r\nkessan=\xE9\r\n");
}

TEST(IniWrite, FromScratchInTableOrder)
{
    test::TempDir dir;
    IniFile ini(dir.path("set.ini"));
    ini.WriteStrings(EightSettings());
    EXPECT_EQ(dir.read("set.ini"),
              "[line]\r\nwidth=1748\r\nlength=525\r\nsize=1\r\ncolor=#A0A0A0\r\nsearch=<hr\r\n"
              "[space]\r\nspacing=5\r\n"
              "[dir]\r\nyosan=yosan\r\nkessan=kessan\r\n");
    // "DEFAULT" is none of the eight values, so a key that was not written cannot pass unnoticed.
    for (const IniEntry& e : EightSettings())
        EXPECT_EQ(ini.ReadString(e.section, e.key, "DEFAULT"), e.value);
    // Any helper file used during the write must be gone by now.
    EXPECT_EQ(test::TempDir::Entries(dir.path()), QStringList{"set.ini"});
}

TEST(IniWrite, UpdatesKeysInPlaceAndKeepsEveryOtherByte)
{
    test::TempDir dir;
    // Other sections and keys, a comment in Japanese, a byte pair that is no character of the
    // code page, LF-only lines, blank lines between sections and a last line without a line end.
    const QByteArray before = "; " + test::Sjis(u"設定ファイル"_s)
        + " \x81\x20\xFF\r\n"
          "[Other]\r\n"
          "keep = me \r\n"
          "\r\n"
          "[LINE]\n"
          "  WIDTH = 1 \n"
          "other=1\n"
          "\n"
          "[dir]\r\n"
          "yosan=old";
    const QString path = dir.write("set.ini", before);
    // Group reading is included because a replacement file created for its owner alone would lose
    // it.
    const QFile::Permissions permissions
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));

    IniFile ini(path);
    // The entries are deliberately out of file order: "kessan" is new and precedes "yosan", which
    // already exists, and "space" has no section yet.
    ini.WriteStrings({{"line", "width", "1748"},
                      {"line", "search", "<hr "},
                      {"dir", "kessan", "kessan"},
                      {"space", "spacing", "5"},
                      {"dir", "yosan", u"予算"_s}});

    // A replaced line takes the key as the caller spells it and keeps its own line end: "  WIDTH =
    // 1 " with LF becomes "width=1748" with LF. The new "search" goes before the blank line that
    // closes its section and ends in CRLF. "yosan" had no line end and gains one, so that "kessan"
    // can follow; the missing section goes last.
    const QByteArray expected = "; " + test::Sjis(u"設定ファイル"_s)
        + " \x81\x20\xFF\r\n"
          "[Other]\r\n"
          "keep = me \r\n"
          "\r\n"
          "[LINE]\n"
          "width=1748\n"
          "other=1\n"
          "search=<hr \r\n"
          "\n"
          "[dir]\r\n"
          "yosan="
        + test::Sjis(u"予算"_s)
        + "\r\n"
          "kessan=kessan\r\n"
          "[space]\r\n"
          "spacing=5\r\n";
    EXPECT_EQ(dir.read("set.ini"), expected);

    // The value was written with its trailing blank; reading trims it.
    EXPECT_EQ(ini.ReadString("line", "search", ""), "<hr");
    EXPECT_EQ(ini.ReadString("dir", "yosan", ""), u"予算"_s);
    // The line still has its blanks on disk; only the value handed back is trimmed, and the
    // section is found despite its capital letter.
    EXPECT_EQ(ini.ReadString("other", "keep", ""), "me");

    EXPECT_EQ(QFile::permissions(path), QFile::permissions(dir.path("set.ini")));
    // The mask limits the comparison to the bits set above, so further bits reported by the
    // platform do not matter.
    EXPECT_EQ(QFile::permissions(path) & permissions, permissions);
}

TEST(IniWrite, QuotedValueRoundTripsWithoutItsQuotes)
{
    test::TempDir dir;
    IniFile ini(dir.path("set.ini"));
    // Quotes are stored as given and dropped only on reading. The second write replaces the first,
    // leaving one "color" line.
    ini.WriteString("line", "color", "'#A0A0A0'");
    ini.WriteString("line", "color", "\"red\"");
    EXPECT_EQ(dir.read("set.ini"), "[line]\r\ncolor=\"red\"\r\n");
    EXPECT_EQ(ini.ReadString("line", "color", ""), "red");
}

TEST(IniWrite, FailureLeavesTheFileWhole)
{
    test::TempDir dir;
    const QByteArray old = "[line]\r\nwidth=1\r\n";

    // The file is read-only.
    const QString readOnly = dir.write("ro/set.ini", old);
    // Only the file is protected, not its folder. On POSIX a rename over it would need just the
    // folder's permission, so the refusal has to come from the file's own bits.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
    IniFile roIni(readOnly);
    ExpectWriteFails(roIni, EightSettings());
    EXPECT_EQ(dir.read("ro/set.ini"), old);
    EXPECT_EQ(test::TempDir::Entries(dir.path("ro")), QStringList{"set.ini"}) << "no temporary file left";

    // The name is taken by a folder.
    dir.mkdir("isdir/set.ini");
    IniFile dirIni(dir.path("isdir/set.ini"));
    ExpectWriteFails(dirIni, EightSettings());
    EXPECT_TRUE(QFileInfo(dir.path("isdir/set.ini")).isDir());
    // Nothing may be left inside the folder that stands in the file's place.
    EXPECT_TRUE(test::TempDir::Entries(dir.path("isdir/set.ini")).isEmpty());

    // The "folder" of the path is a regular file.
    dir.write("plain", old);
    // No file can be created below a regular file, so the write fails before there is anything to
    // replace, and "plain" keeps its bytes.
    IniFile underFile(dir.path("plain/set.ini"));
    ExpectWriteFails(underFile, EightSettings());
    EXPECT_EQ(dir.read("plain"), old);
}

} // namespace
} // namespace tarvelo
