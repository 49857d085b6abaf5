// The atomic replacement on Windows: the new content is written to a temporary file beside the
// document, flushed, and renamed over the document in one step (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING), so that the document keeps its old bytes until the new ones are in
// place and every failure leaves it as it was. ReplaceFileW is not used: it moves the document
// away before the new file takes its name, and when that last step fails the document is left
// under another name or, without a backup name, gone.
//
// While its content is written the temporary file is marked for deletion, so that the system
// removes it if the program ends before it is complete; once it is complete it is renamed to the
// name of a complete copy, and only then over the document. Both names begin with a dot and the
// file is hidden until it takes the document's attributes, just before the rename. A scanner or
// indexer that holds the document (or the temporary file) for a moment is waited for, about two
// seconds in all.

#include "files/AtomicFilePlatform.h"

#include "files/AtomicFileCalls_win.h"
#include "files/FileIdentityPlatform.h"
#include "files/InterruptCleanup.h"
#include "files/StagedContent.h"

#include <algorithm>
#include <memory>
#include <windows.h>

namespace tarvelo {

using atomic_file::ContentBody;
using atomic_file::FileCalls;
using atomic_file::NewTemporaryNames;
using atomic_file::WindowsFileCalls;

atomic_file::WindowsFileCalls& atomic_file::FileCalls()
{
    static WindowsFileCalls calls;
    return calls;
}

namespace {

using Stage = AtomicWriteError::Stage;

std::optional<AtomicWriteError> Fail(Stage stage, DWORD error)
{
    return AtomicWriteError{stage, int(error)};
}

std::wstring Wide(const QString& text)
{
    return text.toStdWString();
}

// The file a path finally names, links followed; the path itself when it cannot be opened.
std::wstring FinalPath(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= buffer.size())
        return path;
    buffer.resize(n);
    return buffer;
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Errors that another program holding the file for a moment causes: a virus scanner or the
// search indexer opens a file without delete sharing just after it changed.
bool MayBeHeldForAMoment(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

constexpr DWORD kMostWaitMs = 2000;

// Runs `attempt` (0 on success, else the system's error) again while it fails as when another
// program holds the file, with pauses from 10 ms growing to 250 ms, at most kMostWaitMs in all.
template <class Attempt> DWORD RetryWhileHeld(const WindowsFileCalls& sys, const Attempt& attempt)
{
    DWORD waited = 0;
    DWORD pause = 10;
    for (;;) {
        const DWORD error = attempt();
        if (error == 0 || !MayBeHeldForAMoment(error) || waited >= kMostWaitMs)
            return error;
        const DWORD now = std::min(pause, kMostWaitMs - waited);
        sys.sleep(now);
        waited += now;
        pause = std::min<DWORD>(pause * 2, 250);
    }
}

DWORD Move(const WindowsFileCalls& sys, const std::wstring& from, const std::wstring& to, DWORD flags)
{
    return RetryWhileHeld(sys, [&] { return sys.moveFile(from.c_str(), to.c_str(), flags) ? 0 : GetLastError(); });
}

bool Remove(const WindowsFileCalls& sys, const std::wstring& path)
{
    return RetryWhileHeld(sys, [&] { return sys.deleteFile(path.c_str()) ? 0 : GetLastError(); }) == 0;
}

bool WriteAll(const WindowsFileCalls& sys, HANDLE h, QByteArrayView bytes, DWORD& error)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!sys.writeFile(h, p, chunk, &written, nullptr)) {
            error = GetLastError();
            return false;
        }
        if (written == 0) {
            error = ERROR_DISK_FULL;
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

// The file a path names now is still the one that was read: the same file index, size and last
// write time, and not a link that appeared since (the path as given must lead to the same final
// path as it did).
bool StillUnchanged(const std::wstring& path, const std::wstring& finalPath, const FileIdentity& expected)
{
    if (FinalPath(path) != finalPath)
        return false;
    HANDLE h = CreateFileW(finalPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::optional<FileIdentity> now = IdentityOfHandle(h);
    CloseHandle(h);
    return now && *now == expected;
}

// The temporary file of one replacement, from its creation to the moment it takes the
// document's place. Whatever of it is still there when it is destroyed is removed.
class Temporary {
public:
    explicit Temporary(const WindowsFileCalls& sys) : sys_(sys) {}
    ~Temporary() { Discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Creates the file under its name of a copy in progress, hidden and marked for deletion.
    DWORD Create(const std::wstring& folder)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const atomic_file::TemporaryNames names = NewTemporaryNames(QString::fromStdWString(folder));
            const std::wstring path = Wide(names.inProgress);
            handle_ = sys_.createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
            if (handle_ == INVALID_HANDLE_VALUE) {
                const DWORD error = GetLastError();
                if (error != ERROR_FILE_EXISTS)
                    return error;
                continue;
            }
            name_ = path;
            complete_ = Wide(names.complete);
            cleanup_ = RegisteredTemporary(QString::fromStdWString(name_).toUtf8());
            // Not every file system offers it (then only an interrupt or our own failure paths
            // remove the file); where it does, the system deletes the file if we are killed.
            markedForDeletion_ = SetDeleteOnClose(true);
            return 0;
        }
        return ERROR_FILE_EXISTS;
    }

    HANDLE handle() const { return handle_; }

    // The content is complete and flushed: the file takes the document's attributes and creation
    // time, stops being marked for deletion and is closed.
    DWORD Finish(DWORD attributes, const FILETIME* creationTime)
    {
        FILE_BASIC_INFO basic{};
        if (creationTime) {
            basic.CreationTime.LowPart = creationTime->dwLowDateTime;
            basic.CreationTime.HighPart = LONG(creationTime->dwHighDateTime);
        }
        basic.FileAttributes = attributes;
        if (!sys_.setFileInformation(handle_, FileBasicInfo, &basic, sizeof basic))
            return GetLastError();
        if (markedForDeletion_ && !SetDeleteOnClose(false))
            return GetLastError();
        markedForDeletion_ = false;
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return 0;
    }

    // Renames the finished file to its name of a complete copy, the last step before it takes
    // the document's place.
    DWORD MarkComplete()
    {
        const DWORD error = Move(sys_, name_, complete_, 0);
        if (error != 0)
            return error;
        name_ = complete_;
        cleanup_ = RegisteredTemporary(QString::fromStdWString(name_).toUtf8());
        return 0;
    }

    // Renames it over the document (or to the new document's name); on success it is no longer
    // ours to remove.
    DWORD TakePlaceOf(const std::wstring& target, bool replaceExisting)
    {
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
        const DWORD error = Move(sys_, name_, target, flags);
        if (error == 0) {
            name_.clear();
            cleanup_.Release();
        }
        return error;
    }

    // Leaves the file where it is, under its name of a complete copy.
    void Keep()
    {
        name_.clear();
        cleanup_.Release();
    }

    // Closes and removes the file. A complete copy that cannot be removed stays under its name,
    // which marks it for a later run to remove.
    void Discard()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_); // marked for deletion: the system removes it now
        handle_ = INVALID_HANDLE_VALUE;
        if (!name_.empty() && !markedForDeletion_)
            Remove(sys_, name_);
        name_.clear();
        cleanup_.Release();
    }

private:
    bool SetDeleteOnClose(bool on)
    {
        FILE_DISPOSITION_INFO disposition{BOOLEAN(on ? TRUE : FALSE)};
        return sys_.setFileInformation(handle_, FileDispositionInfo, &disposition, sizeof disposition);
    }

    const WindowsFileCalls& sys_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::wstring name_; // as it is named now; empty once it took the document's place
    std::wstring complete_;
    bool markedForDeletion_ = false;
    RegisteredTemporary cleanup_; // removed by Ctrl-C while it exists
};


// The document as it stands just before it is replaced: the file its path finally names, and
// whether it exists with which attributes.
struct Target {
    std::wstring path; // links followed
    bool exists = false;
    WIN32_FILE_ATTRIBUTE_DATA old{};
};

// Looks at the document before the temporary file is made, or again at the end of a staged
// replacement: a read-only file or a folder is refused; a document another program holds open
// (an editor, a viewer without write sharing) is refused once a scanner's moment has passed.
std::optional<AtomicWriteError> InspectTarget(const WindowsFileCalls& sys, const QString& fileName, Target& target)
{
    target.path = FinalPath(Wide(fileName));
    target.exists = GetFileAttributesExW(target.path.c_str(), GetFileExInfoStandard, &target.old);
    if (!target.exists)
        return std::nullopt;
    if (target.old.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return Fail(Stage::Create, ERROR_ACCESS_DENIED);
    const DWORD error = RetryWhileHeld(sys, [&]() -> DWORD {
        HANDLE held = sys.createFile(target.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            return GetLastError();
        CloseHandle(held);
        return 0;
    });
    return error != 0 ? Fail(Stage::Create, error) : std::nullopt;
}

// Puts the written temporary file in the document's place: flushed, given the document's
// attributes and creation time, checked against unchangedSince, named a complete copy and
// renamed over the document. On failure the document stays as it was.
std::optional<AtomicWriteError> Install(const WindowsFileCalls& sys, Temporary& temp, const Target& target,
                                        const QString& fileName, const std::optional<FileIdentity>& unchangedSince)
{
    if (!sys.flushFileBuffers(temp.handle()))
        return Fail(Stage::Write, GetLastError());
    // The attributes a file may be given (the others, such as compressed, come with the folder);
    // a new document gets those the system gives a new file.
    constexpr DWORD kSettable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
        | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = target.exists ? target.old.dwFileAttributes & kSettable : FILE_ATTRIBUTE_ARCHIVE;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    if (const DWORD error = temp.Finish(attributes, target.exists ? &target.old.ftCreationTime : nullptr))
        return Fail(Stage::Write, error);

    if (unchangedSince && !StillUnchanged(Wide(fileName), target.path, *unchangedSince))
        return Fail(Stage::Changed, 0);
    if (const DWORD error = temp.MarkComplete())
        return Fail(Stage::Create, error);
    // A new file takes no name that appeared meanwhile. The rename keeps the document in place
    // until the new one is, whatever fails; the temporary file is then removed (by Temporary),
    // but only while the document is still there: should another program have removed it
    // meanwhile, the complete copy stays, the only one left of the content.
    if (const DWORD error = temp.TakePlaceOf(target.path, target.exists)) {
        if (target.exists && GetFileAttributesW(target.path.c_str()) == INVALID_FILE_ATTRIBUTES)
            temp.Keep();
        return Fail(Stage::Create, error);
    }
    return std::nullopt;
}

} // namespace

qint64 atomic_file::CurrentProcessId()
{
    return qint64(GetCurrentProcessId());
}

bool atomic_file::ProcessIsRunning(qint64 pid)
{
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process; any other refusal: it runs
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

QString atomic_file::ReplacementFolder(const QString& fileName)
{
    // Without the "\\?\" of the final path where a path of the usual length does without it,
    // since the log names the files found there.
    QString folder = QString::fromStdWString(FolderOf(FinalPath(Wide(fileName))));
    if (folder.size() < MAX_PATH - 64) {
        if (folder.startsWith(u"\\\\?\\UNC\\"))
            folder.replace(0, 8, QStringLiteral("\\\\"));
        else if (folder.startsWith(u"\\\\?\\"))
            folder.remove(0, 4);
    }
    return folder;
}

QStringList atomic_file::NamesOfOursIn(const QString& folder)
{
    QStringList names;
    const std::wstring pattern = Wide(folder) + L"\\.tarvelo-*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.append(QString::fromWCharArray(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool atomic_file::RemoveFile(const QString& path)
{
    return Remove(FileCalls(), Wide(path));
}


std::optional<AtomicWriteError> atomic_file::Replace(const QString& fileName, const ContentBody& body,
                                                    const std::optional<FileIdentity>& unchangedSince)
{
    const WindowsFileCalls& sys = FileCalls();
    Target target;
    if (auto failure = InspectTarget(sys, fileName, target))
        return failure;

    Temporary temp(sys);
    if (const DWORD error = temp.Create(FolderOf(target.path)))
        return Fail(Stage::Create, error);

    DWORD error = 0;
    const bool written = body([&](QByteArrayView piece) { return WriteAll(sys, temp.handle(), piece, error); });
    if (!written)
        return Fail(Stage::Write, error);
    return Install(sys, temp, target, fileName, unchangedSince);
}

// Content beyond keepInMemory goes on into the hidden temporary file as it comes, written and
// flushed on a thread of its own while the job goes on, so that the document is never held whole
// in memory and its flush at Commit has only the last bytes left. The document itself is looked
// at again and replaced only at Commit.
struct StagedReplacement::Impl {
    QString fileName;
    std::optional<FileIdentity> unchangedSince;
    std::wstring folder; // of the temporary file
    std::unique_ptr<Temporary> temp;
    StagedContent content;

    Impl(QString name, qsizetype keepInMemory)
        : fileName(std::move(name))
        , content(keepInMemory, [this] { return StartStaging(); })
    {
    }

    std::optional<BackgroundWriter::Sink> StartStaging()
    {
        const WindowsFileCalls& sys = FileCalls();
        folder = FolderOf(FinalPath(Wide(fileName)));
        temp = std::make_unique<Temporary>(sys);
        if (temp->Create(folder) != 0) {
            temp.reset();
            return std::nullopt;
        }
        const HANDLE out = temp->handle();
        return BackgroundWriter::Sink{
            [&sys, out](QByteArrayView piece, int& error) {
                DWORD code = 0;
                if (WriteAll(sys, out, piece, code))
                    return true;
                error = int(code);
                return false;
            },
            [&sys, out](int& error) {
                if (sys.flushFileBuffers(out))
                    return true;
                error = int(GetLastError());
                return false;
            }};
    }

    // The staged bytes, read back whole from the temporary file.
    bool ReadBack(QByteArray& all, DWORD& error)
    {
        const qint64 written = content.written();
        all.resize(qsizetype(written));
        if (!SetFilePointerEx(temp->handle(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
            error = GetLastError();
            return false;
        }
        qint64 offset = 0;
        while (offset < written) {
            DWORD got = 0;
            const DWORD want = DWORD(qMin<qint64>(written - offset, 1 << 30));
            if (!ReadFile(temp->handle(), all.data() + offset, want, &got, nullptr) || got == 0) {
                error = got == 0 ? ERROR_HANDLE_EOF : GetLastError();
                return false;
            }
            offset += got;
        }
        return true;
    }

    std::optional<AtomicWriteError> Commit()
    {
        int writeError = 0;
        const StagedContent::Outcome outcome = content.Finish(writeError);
        if (outcome == StagedContent::Outcome::InMemory)
            return ReplaceFileContent(fileName, content.bytes(), unchangedSince);
        // On every failure below the temporary file goes with `temp`.
        const WindowsFileCalls& sys = FileCalls();
        Target target;
        if (auto failure = InspectTarget(sys, fileName, target))
            return failure;
        if (outcome == StagedContent::Outcome::Failed)
            return Fail(Stage::Write, DWORD(writeError));
        if (FolderOf(target.path) != folder) {
            // A link now leads to another folder: the content is replaced there in one step, as
            // it would have been without staging.
            QByteArray all;
            DWORD error = 0;
            if (!ReadBack(all, error))
                return Fail(Stage::Write, error);
            temp.reset();
            return ReplaceFileContent(fileName, all, unchangedSince);
        }
        return Install(sys, *temp, target, fileName, unchangedSince);
    }

    ~Impl()
    {
        content.Discard(); // before the file it writes to is closed
    }
};

StagedReplacement::StagedReplacement(QString fileName, qsizetype keepInMemory)
    : d(std::make_unique<Impl>(std::move(fileName), keepInMemory))
{
}

StagedReplacement::~StagedReplacement() = default;

void StagedReplacement::RequireUnchanged(const std::optional<FileIdentity>& identity)
{
    d->unchangedSince = identity;
}

void StagedReplacement::Append(QByteArrayView bytes)
{
    d->content.Append(bytes);
}

void StagedReplacement::AppendBuffer(QByteArray&& piece)
{
    d->content.AppendBuffer(std::move(piece));
}

QByteArray StagedReplacement::SpareBuffer(qsizetype size)
{
    return d->content.SpareBuffer(size);
}

std::optional<AtomicWriteError> StagedReplacement::Commit()
{
    return d->Commit();
}

} // namespace tarvelo
