// Documents on Windows: files held by another program, the read-only and other attributes, the
// reader's limit of 259 characters, Japanese names, and paths written with "\" or "/"; the
// replacement when each of its system calls fails, and the leftovers of a killed run.

#include "files/AtomicFile.h"
#include "files/AtomicFileCalls_win.h"
#include "files/AtomicFileLeftovers.h"
#include "files/AtomicFilePlatform.h"
#include "files/DocumentLineReader.h"
#include "files/LineList.h"
#include "support/TempDir.h"
#include "text/Errors.h"

#include "support/UnderWine.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <windows.h>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::TempDir;

const wchar_t* Wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Holds a file open as another program may, with the given sharing, until destroyed.
class HeldFile {
public:
    HeldFile(const QString& path, DWORD access, DWORD sharing)
        : handle_(CreateFileW(Wide(path), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

template <class E> QString MessageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        return u"<other exception: "_s + QString::fromUtf8(e.what()) + u'>';
    }
    return u"<nothing thrown>"_s;
}

QStringList ReadLines(const QString& path)
{
    DocumentLineReader reader;
    reader.Open(path);
    QStringList lines;
    while (!reader.AtEnd())
        lines.append(reader.ReadLine());
    reader.Close();
    return lines;
}

LineList Lines(const QStringList& lines)
{
    LineList list;
    list.lines = lines;
    return list;
}

const QByteArray kDocument = test::Sjis(u"<p>議案第1号</p>\r\n<hr>\r\n"_s);

TEST(DocumentOnWindows, FileHeldByAnotherProgramIsReportedAndLeftAsItWas)
{
    struct Row {
        const char* name;
        DWORD access;
        DWORD sharing;
    };
    const Row rows[] = {
        {"open for writing, others may read", GENERIC_WRITE, FILE_SHARE_READ},
        {"open without any sharing", GENERIC_READ | GENERIC_WRITE, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", kDocument);
        {
            HeldFile other(path, row.access, row.sharing);
            ASSERT_TRUE(other.held());

            DocumentLineReader reader;
            EXPECT_EQ(MessageOf<FileError>([&] { reader.Open(path); }), u"I/O エラー 32"_s);
            EXPECT_FALSE(reader.isOpen());

            EXPECT_EQ(MessageOf<CannotCreateFile>([&] { Lines({u"新しい行"_s}).SaveToFile(path); }),
                      u"ファイル \""_s + path
                          + u"\" を作成できません。プロセスはファイルにアクセスできません。別のプロセスが使用中です"_s);
        }
        EXPECT_EQ(dir.read("gian.htm"), kDocument);
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"}) << "no temporary file left";
    }
}

TEST(DocumentOnWindows, OthersMayReadWhileTheReaderHoldsTheDocument)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    DocumentLineReader reader;
    reader.Open(path);
    EXPECT_TRUE(HeldFile(path, GENERIC_READ, FILE_SHARE_READ).held());
    EXPECT_FALSE(HeldFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).held());
    reader.Close();
}

TEST(DocumentOnWindows, ReadOnlyAttributeRefusesTheWriteAndStays)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    ASSERT_TRUE(SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(ReadLines(path), (QStringList{u"<p>議案第1号</p>"_s, "<hr>"})) << "reading is allowed";
    EXPECT_EQ(MessageOf<CannotCreateFile>([&] { Lines({u"新しい行"_s}).SaveToFile(path); }),
              u"ファイル \""_s + path + u"\" を作成できません。アクセスが拒否されました"_s);
    EXPECT_EQ(dir.read("gian.htm"), kDocument);
    EXPECT_EQ(GetFileAttributesW(Wide(path)) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
    SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
}

TEST(DocumentOnWindows, ReplacementKeepsTheDocumentsAttributes)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(Wide(path), attributes));

    EXPECT_FALSE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(dir.read("gian.htm"), "new");
    EXPECT_EQ(GetFileAttributesW(Wide(path)) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), attributes);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// Staged content many times the size written and flushed at a time: small and large appends,
// buffers handed over with room to spare and small buffers that join the last piece all reach the
// document whole and in order, and nothing touches it before Commit.
TEST(DocumentOnWindows, StagedContentArrivesWholeAndInOrder)
{
    TempDir dir;
    const QString path = dir.write("gian.htm", kDocument);
    QByteArray expected;
    {
        StagedReplacement staged(path);
        for (int i = 0; expected.size() < 6 * 1024 * 1024; ++i) {
            const qsizetype size = (i % 5 == 4) ? 300 * 1024 + i : 1 + (i * 7919) % (200 * 1024);
            QByteArray piece(size, char('a' + i % 26));
            piece.append(QByteArray::number(i));
            expected += piece;
            if (i % 3 == 0) {
                staged.Append(piece);
                staged.Append(QByteArrayView());
                continue;
            }
            // A spare buffer larger than what is put in it, as the read loop hands them over.
            QByteArray buffer = staged.SpareBuffer(piece.size() + 4096);
            std::memcpy(buffer.data(), piece.constData(), size_t(piece.size()));
            buffer.truncate(piece.size());
            staged.AppendBuffer(std::move(buffer));
        }
        EXPECT_EQ(dir.read("gian.htm"), kDocument) << "untouched before Commit";
        EXPECT_FALSE(staged.Commit());
    }
    EXPECT_TRUE(dir.read("gian.htm") == expected);
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

TEST(DocumentOnWindows, JapaneseNamesAndBothSeparators)
{
    TempDir dir;
    const QString folder = dir.mkdir(u"令和5年　6月/議案"_s);
    const QString backslashed = dir.write(u"令和5年　6月/議案/議案書.htm"_s, kDocument);
    ASSERT_TRUE(backslashed.contains(u'\\'));
    QString slashed = backslashed;
    slashed.replace(u'\\', u'/');

    for (const QString& path : {backslashed, slashed}) {
        SCOPED_TRACE(path.toStdString());
        const QStringList lines = ReadLines(path);
        EXPECT_EQ(lines, (QStringList{u"<p>議案第1号</p>"_s, "<hr>"}));
        Lines(lines).SaveToFile(path);
        EXPECT_EQ(dir.read(u"令和5年　6月/議案/議案書.htm"_s), kDocument);
        EXPECT_EQ(TempDir::Entries(folder), QStringList{u"議案書.htm"_s});
    }
}

TEST(DocumentOnWindows, ReaderRefusesPathsLongerThan259Characters)
{
    TempDir dir;
    const QString folder = dir.path();
    // A path of exactly 259 characters is read; one of 260 is refused before the system is asked.
    const qsizetype room = 259 - folder.size() - 1;
    ASSERT_GT(room, 4);
    const QString fits = dir.write(QString(room, u'a'), kDocument);
    ASSERT_EQ(fits.size(), 259);
    EXPECT_EQ(ReadLines(fits).size(), 2);

    const QString tooLong = fits + u'b';
    DocumentLineReader reader;
    try {
        reader.Open(tooLong);
        ADD_FAILURE() << "Open succeeded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.message(), u"不正なファイル名 - "_s + tooLong);
    }
}

// --- The replacement's system calls, failed one at a time -------------------------------------

using atomic_file::FileCalls;
using atomic_file::WindowsFileCalls;

enum class Call { Create, Write, Flush, SetInformation, Move, Delete, Count };

// Which call fails and how: from its nth use (counted from 1) on, `times` uses in a row fail with
// `error` (then the real call runs again).
struct Injection {
    Call call = Call::Count;
    int nth = 1;
    int times = 0;
    DWORD error = 0;
    bool removeDocumentFirst = false; // another program removes the document just before
};

struct Injected {
    std::vector<Injection> injections;
    int uses[int(Call::Count)] = {};
    DWORD slept = 0;
    std::wstring document;
};
Injected g_injected;
const WindowsFileCalls kRealCalls;

// True when this use of `call` is to fail; sets the error then.
bool FailsNow(Call call)
{
    const int use = ++g_injected.uses[int(call)];
    for (const Injection& inj : g_injected.injections) {
        if (inj.call != call || use < inj.nth || use >= inj.nth + inj.times)
            continue;
        if (inj.removeDocumentFirst)
            DeleteFileW(g_injected.document.c_str());
        SetLastError(inj.error);
        return true;
    }
    return false;
}

HANDLE WINAPI InjectedCreate(LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE model)
{
    if (FailsNow(Call::Create))
        return INVALID_HANDLE_VALUE;
    return kRealCalls.createFile(name, access, sharing, security, disposition, flags, model);
}
BOOL WINAPI InjectedWrite(HANDLE h, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    return !FailsNow(Call::Write) && kRealCalls.writeFile(h, bytes, size, written, overlapped);
}
BOOL WINAPI InjectedFlush(HANDLE h)
{
    return !FailsNow(Call::Flush) && kRealCalls.flushFileBuffers(h);
}
BOOL WINAPI InjectedSetInformation(HANDLE h, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    return !FailsNow(Call::SetInformation) && kRealCalls.setFileInformation(h, kind, info, size);
}
BOOL WINAPI InjectedMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    return !FailsNow(Call::Move) && kRealCalls.moveFile(from, to, flags);
}
BOOL WINAPI InjectedDelete(LPCWSTR name)
{
    return !FailsNow(Call::Delete) && kRealCalls.deleteFile(name);
}
VOID WINAPI CountedSleep(DWORD ms)
{
    g_injected.slept += ms;
}

// Puts the injected calls in place for its lifetime.
class InjectedCalls {
public:
    InjectedCalls(std::vector<Injection> injections, const QString& document)
    {
        g_injected = Injected{};
        g_injected.injections = std::move(injections);
        g_injected.document = document.toStdWString();
        WindowsFileCalls& calls = FileCalls();
        calls.createFile = InjectedCreate;
        calls.writeFile = InjectedWrite;
        calls.flushFileBuffers = InjectedFlush;
        calls.setFileInformation = InjectedSetInformation;
        calls.moveFile = InjectedMove;
        calls.deleteFile = InjectedDelete;
        calls.sleep = CountedSleep;
    }
    ~InjectedCalls() { FileCalls() = kRealCalls; }
    InjectedCalls(const InjectedCalls&) = delete;
    InjectedCalls& operator=(const InjectedCalls&) = delete;
};

const QRegularExpression kCompleteCopy(u"^\\.tarvelo-[0-9a-f]{8}-[0-9]+-[0-9a-f]{16}\\.tmp$"_s);

QStringList CompleteCopiesIn(const QString& folder)
{
    return TempDir::Entries(folder).filter(kCompleteCopy);
}

// The calls of one replacement of an existing document, in order: Create 1 (the check that no
// other program holds it), Create 2 (the temporary file), Write, Flush, SetInformation 1 (marked
// for deletion), 2 (the document's attributes and time), 3 (no longer marked), Move 1 (to the
// name of a complete copy), Move 2 (over the document), Delete (of the temporary file after a
// failure). The waits for another program are counted, not slept.
TEST(DocumentOnWindows, EveryFailingStepLeavesTheOldOrTheNewDocument)
{
    constexpr int kAlways = 1000;
    struct Row {
        const char* name;
        std::vector<Injection> injections;
        QByteArray document;      // what the document's path holds afterwards
        std::optional<int> error; // the error reported; nullopt: replaced
        DWORD slept;              // waited for another program, in ms
        int completeCopiesLeft;   // complete copies left beside it
    };
    const Row rows[] = {
        {"the document is held by another program throughout", {{Call::Create, 1, kAlways, ERROR_SHARING_VIOLATION}},
         "old", ERROR_SHARING_VIOLATION, 2000, 0},
        {"the document is held for a moment", {{Call::Create, 1, 3, ERROR_SHARING_VIOLATION}}, "new", {}, 70, 0},
        {"the temporary file cannot be created", {{Call::Create, 2, 1, ERROR_ACCESS_DENIED}}, "old",
         ERROR_ACCESS_DENIED, 0, 0},
        {"the disk is full", {{Call::Write, 1, 1, ERROR_DISK_FULL}}, "old", ERROR_DISK_FULL, 0, 0},
        {"the flush fails", {{Call::Flush, 1, 1, ERROR_IO_DEVICE}}, "old", ERROR_IO_DEVICE, 0, 0},
        {"the file system cannot mark it for deletion", {{Call::SetInformation, 1, 1, ERROR_INVALID_PARAMETER}}, "new",
         {}, 0, 0},
        {"the attributes cannot be set", {{Call::SetInformation, 2, 1, ERROR_ACCESS_DENIED}}, "old",
         ERROR_ACCESS_DENIED, 0, 0},
        {"the mark for deletion cannot be taken back", {{Call::SetInformation, 3, 1, ERROR_ACCESS_DENIED}}, "old",
         ERROR_ACCESS_DENIED, 0, 0},
        {"it cannot be named a complete copy", {{Call::Move, 1, kAlways, ERROR_ACCESS_DENIED}}, "old",
         ERROR_ACCESS_DENIED, 2000, 0},
        {"a scanner holds the document throughout the rename", {{Call::Move, 2, kAlways, ERROR_SHARING_VIOLATION}},
         "old", ERROR_SHARING_VIOLATION, 2000, 0},
        {"a scanner holds the document for a moment", {{Call::Move, 2, 4, ERROR_SHARING_VIOLATION}}, "new", {}, 150, 0},
        {"the rename over the document is refused", {{Call::Move, 2, 1, ERROR_NOT_SAME_DEVICE}}, "old",
         ERROR_NOT_SAME_DEVICE, 0, 0},
        {"the complete copy cannot be removed after a failed rename",
         {{Call::Move, 2, kAlways, ERROR_SHARING_VIOLATION}, {Call::Delete, 1, kAlways, ERROR_SHARING_VIOLATION}},
         "old", ERROR_SHARING_VIOLATION, 4000, 1},
        // Not a state the rename itself leaves: another program removed the document meanwhile.
        // The new content is then kept rather than lost with it.
        {"the document disappears during a failed rename", {{Call::Move, 2, 1, ERROR_FILE_NOT_FOUND, true}}, "",
         ERROR_FILE_NOT_FOUND, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", "old");
        std::optional<AtomicWriteError> failure;
        {
            InjectedCalls calls(row.injections, path);
            failure = ReplaceFileContent(path, "new");
        }
        EXPECT_EQ(QFile::exists(path) ? dir.read("gian.htm") : QByteArray(), row.document);
        EXPECT_EQ(failure ? std::optional<int>(failure->systemError) : std::nullopt, row.error);
        EXPECT_EQ(g_injected.slept, row.slept);
        const QStringList entries = TempDir::Entries(dir.path());
        EXPECT_EQ(CompleteCopiesIn(dir.path()).size(), row.completeCopiesLeft) << entries.join(u' ').toStdString();
        EXPECT_EQ(entries.size(), (row.document.isEmpty() ? 0 : 1) + row.completeCopiesLeft)
            << entries.join(u' ').toStdString();
    }
}

// A staged replacement writes its content into the temporary file as it comes and looks at the
// document again only at Commit, as a plain replacement would at that moment: whatever happened
// meanwhile (or failed while staging) leaves the document as it then is and no file beside it.
TEST(DocumentOnWindows, StagedReplacementDecidesAtCommit)
{
    constexpr int kAlways = 1000;
    struct Row {
        const char* name;
        std::vector<Injection> injections;
        std::function<void(const TempDir&)> meanwhile; // between staging and Commit
        QByteArray document;                           // what the document's path holds afterwards
        std::optional<AtomicWriteError::Stage> stage;  // nullopt: replaced
        DWORD error;
        DWORD slept;
    };
    const auto makeReadOnly = [](const TempDir& d) { SetFileAttributesW(Wide(d.path("gian.htm")), FILE_ATTRIBUTE_READONLY); };
    const auto edit = [](const TempDir& d) { d.write("gian.htm", "edited"); };
    const QByteArray staged(3 * 1024 * 1024, 'n');
    const Row rows[] = {
        {"nothing happened", {}, {}, staged, {}, 0, 0},
        {"the disk fills while staging", {{Call::Write, 2, kAlways, ERROR_DISK_FULL}}, {}, "old",
         AtomicWriteError::Stage::Write, ERROR_DISK_FULL, 0},
        {"a flush fails while staging", {{Call::Flush, 1, 1, ERROR_IO_DEVICE}}, {}, "old",
         AtomicWriteError::Stage::Write, ERROR_IO_DEVICE, 0},
        {"made read-only", {}, makeReadOnly, "old", AtomicWriteError::Stage::Create, ERROR_ACCESS_DENIED, 0},
        {"held by another program throughout", {{Call::Create, 2, kAlways, ERROR_SHARING_VIOLATION}}, {}, "old",
         AtomicWriteError::Stage::Create, ERROR_SHARING_VIOLATION, 2000},
        {"edited by someone else", {}, edit, "edited", AtomicWriteError::Stage::Changed, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", "old");
        std::optional<AtomicWriteError> failure;
        {
            // Create 1 makes the temporary file as staging starts; Create 2 is the look at the
            // document at Commit.
            InjectedCalls calls(row.injections, path);
            StagedReplacement replacement(path, 1000);
            replacement.RequireUnchanged(IdentityOfFile(path));
            for (qsizetype at = 0; at < staged.size(); at += 100 * 1024)
                replacement.Append(QByteArrayView(staged).sliced(at, qMin<qsizetype>(100 * 1024, staged.size() - at)));
            if (row.meanwhile)
                row.meanwhile(dir);
            failure = replacement.Commit();
        }
        SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(dir.read("gian.htm") == row.document);
        EXPECT_EQ(failure ? std::optional(failure->stage) : std::nullopt, row.stage);
        EXPECT_EQ(failure ? DWORD(failure->systemError) : 0, row.error);
        EXPECT_EQ(g_injected.slept, row.slept);
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
    }

    // The content waits in a hidden file in progress beside the document; abandoned without
    // Commit, the document stays as it was and nothing is left beside it.
    TempDir dir;
    const QString path = dir.write("gian.htm", "old");
    {
        StagedReplacement replacement(path, 1000);
        replacement.Append(staged);
        const QStringList entries = TempDir::Entries(dir.path());
        ASSERT_EQ(entries.size(), 2);
        EXPECT_TRUE(entries.filter(QRegularExpression(u"^\\.tarvelo-.*\\.part$"_s)).size() == 1);
    }
    EXPECT_EQ(dir.read("gian.htm"), "old");
    EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
}

// A handle that another program holds without delete sharing (as a scanner does) keeps the
// document from being renamed over: the replacement waits for it, about two seconds at most, and
// then reports the error with the document as it was.
TEST(DocumentOnWindows, ADocumentHeldWithoutDeleteSharingIsWaitedFor)
{
    struct Row {
        const char* name;
        int holdMs;
        QByteArray document;
    };
    const Row rows[] = {
        {"held for a moment", 300, "new"},
        {"held throughout", 4000, "old"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const QString path = dir.write("gian.htm", "old");
        auto held = std::make_unique<HeldFile>(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held->held());
        std::thread release([&] {
            Sleep(DWORD(row.holdMs));
            held.reset();
        });
        const ULONGLONG start = GetTickCount64();
        const std::optional<AtomicWriteError> failure = ReplaceFileContent(path, "new");
        const ULONGLONG took = GetTickCount64() - start;
        release.join();
        EXPECT_EQ(dir.read("gian.htm"), row.document);
        EXPECT_EQ(failure.has_value(), row.document == "old");
        if (failure) {
            EXPECT_GE(took, 1900u) << "given up before the scanner's moment was over";
        }
        EXPECT_EQ(TempDir::Entries(dir.path()), QStringList{"gian.htm"});
    }
}

// The path a Windows path has on the Linux file system that Wine shows as drives.
QByteArray UnixPathOf(const QString& path)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return {};
    char* name = unixName(Wide(path));
    if (!name)
        return {};
    QByteArray result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Starts a Linux shell command under Wine, which starts Linux programs too; $0 is `argument`.
// Wine gives no exit status of such a program: the caller looks for what it made.
bool StartLinuxShell(const QString& command, const QByteArray& argument)
{
    std::wstring line = (u"/bin/sh -c \""_s + command + u"\" \""_s + QString::fromUtf8(argument) + u'"').toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// A folder of a case-sensitive file system (a Linux folder as Wine shows it, a Samba share, a
// case-sensitive NTFS folder) may hold "gian.htm" and "GIAN.HTM" at once. The replacement of one
// leaves the other alone, and never leaves the document's path empty.
TEST(DocumentOnWindows, NamesThatDifferOnlyInCaseAreTwoDocuments)
{
    if (!test::UnderWine())
        GTEST_SKIP() << "made through Wine's Linux file system";
    TempDir dir;
    const QString path = dir.write("gian.htm", "old");
    const QByteArray folder = UnixPathOf(dir.path());
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(StartLinuxShell(u"printf other > \\\"$0/GIAN.HTM\\\""_s, folder));
    for (int i = 0; i < 100 && TempDir::Entries(dir.path()).size() < 2; ++i)
        Sleep(50);
    ASSERT_EQ(TempDir::Entries(dir.path()), (QStringList{"GIAN.HTM", "gian.htm"}));

    EXPECT_FALSE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(dir.read("gian.htm"), "new");
    EXPECT_EQ(dir.read("GIAN.HTM"), "other");
    EXPECT_EQ(TempDir::Entries(dir.path()), (QStringList{"GIAN.HTM", "gian.htm"}));
}

} // namespace
} // namespace tarvelo
