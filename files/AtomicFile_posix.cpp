// The atomic replacement on POSIX systems: open, write, fsync and rename, with the file's mode
// and owner carried over and symbolic links resolved first.
//
// On Linux the temporary file is made without a name (O_TMPFILE) and gets its name of a complete
// copy only just before the rename, so an interrupted or killed run leaves nothing behind but in
// that instant; where the file system does not offer that, the temporary file is written under
// its name of a copy in progress, renamed to the name of a complete copy once it is flushed, and
// registered for removal on an interrupt. A complete copy that a killed run left behind is removed
// by a later run (AtomicFileLeftovers.h).

#include "files/AtomicFilePlatform.h"

#include "files/BackgroundWriter_posix.h"
#include "files/FileIdentityPlatform.h"
#include "files/InterruptCleanup.h"
#include "files/PathUtils.h"
#include "files/WriteAll_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace tarvelo {

using atomic_file::ContentBody;
using atomic_file::NewTemporaryNames;

namespace {

std::optional<AtomicWriteError> Fail(AtomicWriteError::Stage stage, int error)
{
    return AtomicWriteError{stage, error};
}

// The file a path finally names: symbolic links followed, each relative link read against the
// folder that holds it. A dangling link names the file it would point at.
bool ResolveLinks(QByteArray& path, int& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true; // not a link (or missing): the path names the file itself
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.constData(), target.data(), target.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        target.truncate(n);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    error = ELOOP;
    return false;
}

void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

using Stage = AtomicWriteError::Stage;

// The folder that holds a path's file.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file to be replaced, as the replacement finds it just before it writes.
struct Target {
    QByteArray path;   // symbolic links resolved
    QByteArray folder; // where the temporary file must lie to take the file's place
    struct stat old {};
    bool exists = false;
};

// Resolves the file and refuses one that may not be replaced (a folder, no write access, no
// write bit at all), or one that is no longer the file that was read.
std::optional<AtomicWriteError> InspectTarget(const QString& fileName, Target& target,
                                              const std::optional<FileIdentity>& unchangedSince)
{
    target.path = NativePath(fileName);
    int error = 0;
    if (!ResolveLinks(target.path, error))
        return unchangedSince ? Fail(Stage::Changed, 0) : Fail(Stage::Create, error);

    target.exists = ::stat(target.path.constData(), &target.old) == 0;
    if (unchangedSince && (!target.exists || IdentityFromStat(target.old) != *unchangedSince))
        return Fail(Stage::Changed, 0); // edited, deleted or swapped for a link meanwhile
    if (!target.exists && errno != ENOENT)
        return Fail(Stage::Create, errno);
    if (target.exists) {
        if (S_ISDIR(target.old.st_mode))
            return Fail(Stage::Create, EISDIR);
        if (::access(target.path.constData(), W_OK) != 0)
            return Fail(Stage::Create, errno);
        // Root may write anything; a file without any write bit is then treated as read-only.
        if ((target.old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Fail(Stage::Create, EACCES);
    }
    target.folder = FolderOf(target.path);
    return std::nullopt;
}

// A temporary file that may still get a name and what an interrupt must remove of it.
struct Temporary {
    QByteArray name;             // empty while it has none (O_TMPFILE)
    RegisteredTemporary cleanup; // while it has a name
};

// A new temporary file in folder, open for reading as well (a staged replacement may read it
// back). It gets the usual 0666 less the umask; when it replaces an existing file it gets that
// file's bits later. Where the system can, the file has no name yet.
std::optional<AtomicWriteError> CreateTemporary(const QByteArray& folder, int& fd, Temporary& temp)
{
    fd = -1;
#ifdef O_TMPFILE
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (procFds) {
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp.name.clear();
            return std::nullopt;
        }
        // Not offered by this file system (or the folder is refused): the named way tells why.
    }
#endif
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp.name = NativePath(NewTemporaryNames(PathFromNative(folder)).inProgress);
        temp.cleanup = RegisteredTemporary(temp.name);
        fd = ::open(temp.name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            temp.cleanup.Release();
            temp.name.clear();
            // A missing folder on the way is the "path not found" condition, not a missing file.
            return Fail(Stage::Create, errno == ENOENT ? ENOTDIR : errno);
        }
    }
    if (fd < 0) {
        temp.cleanup.Release();
        temp.name.clear();
        return Fail(Stage::Create, EEXIST);
    }
    return std::nullopt;
}

std::optional<AtomicWriteError> Abandon(int& fd, Temporary& temp, Stage stage, int error)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temp.name.isEmpty())
        ::unlink(temp.name.constData());
    temp.cleanup.Release();
    temp.name.clear();
    return Fail(stage, error);
}

// Gives the flushed temporary file its name of a complete copy in the folder, just before the
// rename: an unnamed one is linked there, a named one renamed. On failure the file is gone.
bool NameCompleteCopy(int fd, const QByteArray& folder, Temporary& temp, int& error)
{
    char fdPath[64];
    std::snprintf(fdPath, sizeof fdPath, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray complete = NativePath(NewTemporaryNames(PathFromNative(folder)).complete);
        // The link replaces no file that stands at the name already; the rename (of a file system
        // without O_TMPFILE, where renameat2 may not be offered either) relies on the name being
        // new: it carries our process id and 64 random bits.
        const bool named = temp.name.isEmpty()
            ? ::linkat(AT_FDCWD, fdPath, AT_FDCWD, complete.constData(), AT_SYMLINK_FOLLOW) == 0
            : ::rename(temp.name.constData(), complete.constData()) == 0;
        if (named) {
            temp.name = complete;
            temp.cleanup = RegisteredTemporary(complete);
            return true;
        }
        error = errno;
        if (error != EEXIST)
            return false;
    }
    error = EEXIST;
    return false;
}

// Puts the written temporary file in the target's place: flushed to the disk, given the old
// file's owner and bits, renamed over it. On failure the temporary file is gone.
std::optional<AtomicWriteError> Install(int& fd, Temporary& temp, const Target& target)
{
    if (::fsync(fd) != 0)
        return Abandon(fd, temp, Stage::Write, errno);
    if (target.exists) {
        // Keep the owner when we may (running as root on someone's document); otherwise the
        // file simply becomes ours, as any rewrite by another user would. Before the mode,
        // since a change of owner clears the set-id bits.
        if (target.old.st_uid != ::geteuid() || target.old.st_gid != ::getegid())
            (void)::fchown(fd, target.old.st_uid, target.old.st_gid);
        if (::fchmod(fd, target.old.st_mode & 07777) != 0)
            return Abandon(fd, temp, Stage::Create, errno);
    }
    // A named temporary file is closed (and its close checked: a network file system reports
    // late write errors there) before it is named a complete copy. An unnamed one needs its
    // descriptor to get a name; its close comes after the rename, where it can no longer fail
    // on data already flushed, so that the instant in which a killed run leaves a complete
    // copy behind is the rename alone.
    if (!temp.name.isEmpty()) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            return Abandon(fd, temp, Stage::Write, errno);
    }
    int error = 0;
    if (!NameCompleteCopy(fd, target.folder, temp, error))
        return Abandon(fd, temp, Stage::Create, error);
    // rename() replaces whatever stands at the name, a link included, and never follows it.
    const bool renamed = ::rename(temp.name.constData(), target.path.constData()) == 0;
    const int renameError = errno;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!renamed)
        return Abandon(fd, temp, Stage::Create, renameError);
    temp.cleanup.Release();
    temp.name.clear();
    SyncFolder(target.folder);
    return std::nullopt;
}

} // namespace

qint64 atomic_file::CurrentProcessId()
{
    return qint64(::getpid());
}

bool atomic_file::ProcessIsRunning(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: it runs, as another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

QString atomic_file::ReplacementFolder(const QString& fileName)
{
    QByteArray path = NativePath(fileName);
    int error = 0;
    ResolveLinks(path, error);
    return PathFromNative(FolderOf(path));
}

QStringList atomic_file::NamesOfOursIn(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(NativePath(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, ".tarvelo-", 9) == 0)
            names.append(PathFromNative(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

bool atomic_file::RemoveFile(const QString& path)
{
    return ::unlink(NativePath(path).constData()) == 0;
}

std::optional<AtomicWriteError> atomic_file::Replace(const QString& fileName, const ContentBody& body,
                                                    const std::optional<FileIdentity>& unchangedSince)
{
    Target target;
    if (auto failure = InspectTarget(fileName, target, {}))
        return failure;
    Temporary temp;
    int fd = -1;
    if (auto failure = CreateTemporary(target.folder, fd, temp))
        return failure;

    int error = 0;
    bool written = false;
    try {
        written = body([&](QByteArrayView piece) { return WriteAll(fd, piece, error); });
    } catch (...) {
        Abandon(fd, temp, Stage::Write, 0);
        throw;
    }
    if (!written)
        return Abandon(fd, temp, Stage::Write, error);
    if (unchangedSince) {
        // Looked at again just before the file is replaced: the content took its time.
        Target now;
        if (auto failure = InspectTarget(fileName, now, unchangedSince))
            return Abandon(fd, temp, failure->stage, failure->systemError);
        if (now.folder != target.folder)
            return Abandon(fd, temp, Stage::Changed, 0);
        target = now;
    }
    return Install(fd, temp, target);
}

// How much staged content is handed to the writer at a time.
constexpr qsizetype kStagingPiece = 256 * 1024;
// The parts in which a piece longer than kStagingPiece is handed to the writer.
constexpr qsizetype kLongPiecePart = 1024 * 1024;

struct StagedReplacement::Impl {
    enum class Mode {
        Memory,  // all content so far in `bytes`
        Staging, // content going to the temporary file through `writer`, the last bytes in `bytes`
        Failed,  // a write to the temporary file failed: Commit reports it
    };

    QString fileName;
    qsizetype keepInMemory;
    std::optional<FileIdentity> unchangedSince;
    Mode mode = Mode::Memory;
    QByteArray bytes;
    QByteArray folder; // of the temporary file
    Temporary temp;
    int fd = -1;
    std::unique_ptr<BackgroundWriter> writer; // while staging
    qint64 written = 0;
    int writeError = 0;

    void StartStaging()
    {
        QByteArray resolved = NativePath(fileName);
        int error = 0;
        if (!ResolveLinks(resolved, error) || CreateTemporary(FolderOf(resolved), fd, temp)) {
            // Kept in memory instead; Commit then meets the same condition as a plain replacement.
            keepInMemory = std::numeric_limits<qsizetype>::max();
            return;
        }
        folder = FolderOf(resolved);
        mode = Mode::Staging;
        writer = std::make_unique<BackgroundWriter>(fd);
        HandOverPending();
    }

    void HandOverPending() { HandOver(std::exchange(bytes, writer->TakeBuffer())); }

    void HandOver(QByteArray&& piece)
    {
        if (writer->failed()) {
            // The content can no longer be complete; Finish tells why.
            mode = Mode::Failed;
            bytes = QByteArray();
            return;
        }
        written += piece.size();
        writer->Write(std::move(piece));
    }

    // Ends the writer's work; afterwards the temporary file holds all staged content, or the
    // mode is Failed.
    void FinishWriting()
    {
        if (!writer)
            return;
        if (mode == Mode::Staging && !bytes.isEmpty())
            HandOverPending();
        if (!writer->Finish(writeError))
            mode = Mode::Failed;
        writer.reset();
    }

    // The staged bytes, read back whole from the temporary file.
    bool ReadBack(QByteArray& all, int& error)
    {
        all.resize(qsizetype(written));
        qint64 offset = 0;
        while (offset < written) {
            const ssize_t got = ::pread(fd, all.data() + offset, size_t(written - offset), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error = got < 0 ? errno : EIO;
                return false;
            }
            offset += got;
        }
        return true;
    }

    std::optional<AtomicWriteError> Commit()
    {
        if (mode == Mode::Memory)
            return ReplaceFileContent(fileName, bytes, unchangedSince);
        FinishWriting();
        Target target;
        if (const auto failure = InspectTarget(fileName, target, unchangedSince))
            return Abandon(fd, temp, failure->stage, failure->systemError);
        if (mode == Mode::Failed)
            return Abandon(fd, temp, Stage::Write, writeError);
        if (target.folder != folder) {
            // A link now leads to another folder: the content is replaced there in one step, as
            // it would have been without staging.
            QByteArray all;
            int error = 0;
            if (!ReadBack(all, error))
                return Abandon(fd, temp, Stage::Write, error);
            Abandon(fd, temp, Stage::Write, 0);
            return ReplaceFileContent(fileName, all, unchangedSince);
        }
        return Install(fd, temp, target); // installed, or the temporary file is gone
    }

    ~Impl()
    {
        writer.reset(); // before the file it writes to is closed
        if (fd >= 0 || !temp.name.isEmpty())
            Abandon(fd, temp, Stage::Write, 0);
    }
};

StagedReplacement::StagedReplacement(QString fileName, qsizetype keepInMemory) : d(std::make_unique<Impl>())
{
    d->fileName = std::move(fileName);
    d->keepInMemory = keepInMemory;
}

StagedReplacement::~StagedReplacement() = default;

void StagedReplacement::RequireUnchanged(const std::optional<FileIdentity>& identity)
{
    d->unchangedSince = identity;
}

void StagedReplacement::Append(QByteArrayView bytes)
{
    // Staging starts before content that would pass the limit is taken in, so that a very long
    // line is not first gathered in memory.
    if (d->mode == Impl::Mode::Memory && d->bytes.size() + bytes.size() > d->keepInMemory)
        d->StartStaging();
    switch (d->mode) {
    case Impl::Mode::Memory:
        d->bytes.append(bytes);
        break;
    case Impl::Mode::Staging:
        if (bytes.size() >= kStagingPiece) {
            // A long piece goes to the writer on its own after what came before, a part of
            // kLongPiecePart at a time: the writer's queue holds only so much before it waits, so
            // a line of many megabytes is never copied whole.
            if (!d->bytes.isEmpty())
                d->HandOverPending();
            for (qsizetype at = 0; at < bytes.size() && d->mode == Impl::Mode::Staging; at += kLongPiecePart)
                d->HandOver(bytes.sliced(at, std::min(kLongPiecePart, bytes.size() - at)).toByteArray());
            break;
        }
        d->bytes.append(bytes);
        if (d->bytes.size() >= kStagingPiece)
            d->HandOverPending();
        break;
    case Impl::Mode::Failed:
        break; // the content can no longer be complete
    }
}

void StagedReplacement::AppendBuffer(QByteArray&& piece)
{
    if (d->mode == Impl::Mode::Staging && d->bytes.isEmpty() && piece.size() >= kStagingPiece / 2)
        d->HandOver(std::move(piece)); // large enough to go as it is
    else
        Append(QByteArrayView(piece));
}

QByteArray StagedReplacement::SpareBuffer(qsizetype size)
{
    QByteArray buffer = d->writer ? d->writer->TakeBuffer() : QByteArray();
    buffer.resize(size);
    return buffer;
}

std::optional<AtomicWriteError> StagedReplacement::Commit()
{
    return d->Commit();
}

} // namespace tarvelo
