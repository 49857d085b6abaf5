// The atomic replacement on Windows: a temporary file written and flushed, then ReplaceFileW (or
// MoveFileExW for a new file).

#include "files/AtomicFilePlatform.h"

#include "files/FileIdentityPlatform.h"
#include "files/InterruptCleanup.h"

#include <windows.h>

namespace tarvelo {

using atomic_file::ContentBody;
using atomic_file::TemporaryName;

namespace {

std::optional<AtomicWriteError> Fail(AtomicWriteError::Stage stage, DWORD error)
{
    return AtomicWriteError{stage, int(error)};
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

bool WriteAll(HANDLE h, QByteArrayView bytes, DWORD& error)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr)) {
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

} // namespace

std::optional<AtomicWriteError> atomic_file::Replace(const QString& fileName, const ContentBody& body,
                                                    const std::optional<FileIdentity>& unchangedSince)
{
    using Stage = AtomicWriteError::Stage;
    const std::wstring target = FinalPath(fileName.toStdWString());

    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return Fail(Stage::Create, ERROR_ACCESS_DENIED);

    if (exists) {
        // A document another program holds open (an editor, a viewer without write sharing) is
        // refused before anything is written beside it.
        HANDLE held = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            return Fail(Stage::Create, GetLastError());
        CloseHandle(held);
    }

    const size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : target.substr(0, slash);

    std::wstring temp;
    RegisteredTemporary cleanup; // removed by Ctrl-C while it exists
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; h == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temp = TemporaryName(QString::fromStdWString(folder)).toStdWString();
        h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            cleanup = RegisteredTemporary(QString::fromStdWString(temp).toUtf8());
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return Fail(Stage::Create, GetLastError());
    }
    if (h == INVALID_HANDLE_VALUE)
        return Fail(Stage::Create, ERROR_FILE_EXISTS);

    auto abandon = [&](Stage stage, DWORD err) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        DeleteFileW(temp.c_str());
        return Fail(stage, err);
    };

    DWORD error = 0;
    bool written = false;
    try {
        written = body([&](QByteArrayView piece) { return WriteAll(h, piece, error); });
    } catch (...) {
        abandon(Stage::Write, 0);
        throw;
    }
    if (!written)
        return abandon(Stage::Write, error);
    if (!FlushFileBuffers(h))
        return abandon(Stage::Write, GetLastError());
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;

    if (unchangedSince && !StillUnchanged(fileName.toStdWString(), target, *unchangedSince))
        return abandon(Stage::Changed, 0);
    if (exists) {
        // ReplaceFileW keeps the document's attributes and security description; the attributes
        // are set again all the same, for the systems whose ReplaceFileW forgets some of them.
        if (!ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr))
            return abandon(Stage::Create, GetLastError());
        SetFileAttributesW(target.c_str(), attributes);
    } else if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return abandon(Stage::Create, GetLastError());
    }
    return std::nullopt;
}

struct StagedReplacement::Impl {
    QString fileName;
    QByteArray bytes;
    std::optional<FileIdentity> unchangedSince;
};

StagedReplacement::StagedReplacement(QString fileName, qsizetype) : d(std::make_unique<Impl>())
{
    d->fileName = std::move(fileName);
}

StagedReplacement::~StagedReplacement() = default;

void StagedReplacement::RequireUnchanged(const std::optional<FileIdentity>& identity)
{
    d->unchangedSince = identity;
}

// Windows keeps the content in memory and replaces the file in one step at the end.
void StagedReplacement::Append(QByteArrayView bytes)
{
    d->bytes.append(bytes);
}

void StagedReplacement::AppendBuffer(QByteArray&& piece)
{
    d->bytes.append(piece);
}

QByteArray StagedReplacement::SpareBuffer(qsizetype size)
{
    return QByteArray(size, Qt::Uninitialized);
}

std::optional<AtomicWriteError> StagedReplacement::Commit()
{
    return ReplaceFileContent(d->fileName, d->bytes, d->unchangedSince);
}

} // namespace tarvelo
