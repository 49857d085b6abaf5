#pragma once
// Replaces a file's whole content in one step: the bytes go to a temporary file in the same
// folder, which then takes the file's place by rename. Whatever fails, the file's path holds its
// old bytes or its new ones, never less. On any failure the file keeps its old bytes and no
// temporary file is left behind, nor after an interrupt.
//
// A run that is killed leaves at most a complete copy (".tarvelo-<machine>-<pid>-<random>.tmp"),
// and only when it is killed in the instant between naming that copy and renaming it over the
// file: a later run removes it (AtomicFileLeftovers.h). Before that instant the temporary file
// has no name on Linux (O_TMPFILE); on Windows it is hidden and marked for deletion, so that the
// system removes it with the process, and it takes the document's attributes once complete (a
// hidden attribute taken off the document after the rename would hide the document itself from
// a run killed in between).
//
// On Windows a document that another program holds for a moment (a virus scanner, the search
// indexer) is waited for, about two seconds in all; a complete copy that such a program keeps
// from being removed after a failure stays under its name for a later run to remove.
//
// The file keeps its permission bits (on Windows its attributes and creation time); a symbolic
// link is written through to its target and stays a link. A file the user may not write is
// refused (running as root: a file without any write permission bit, as a read-only file).

#include "files/FileIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo {

struct AtomicWriteError {
    enum class Stage {
        Create, // the file could not be created or replaced (read-only, folder missing, no access)
        Write,  // writing the bytes failed (disk full, ...)
        Changed, // the file is no longer the one that was read (see unchangedSince): not written
    };
    Stage stage;
    int systemError; // errno (GetLastError on Windows)
};

// nullopt on success. With unchangedSince, the file is replaced only while it still has that
// identity (the same file, size and modification time, found through the same links as then);
// otherwise nothing is written and the stage is Changed. The check is made just before the
// temporary file takes the file's place.
std::optional<AtomicWriteError> ReplaceFileContent(const QString& fileName, QByteArrayView bytes,
                                                   const std::optional<FileIdentity>& unchangedSince = {});

// The same with the content made piece by piece, so that a large file never has to be held
// whole in memory: `produce` is called with an empty buffer, appends the next bytes to it and
// returns false when no more follow (the bytes of that last call are written as well).
using ContentProducer = std::function<bool(QByteArray& piece)>;
std::optional<AtomicWriteError> ReplaceFileContent(const QString& fileName, const ContentProducer& produce,
                                                   const std::optional<FileIdentity>& unchangedSince = {});

// The same for content that is made over a long time, piece by piece, and may be large: once it
// outgrows keepInMemory bytes it goes on into the temporary file as it comes, so it is never held
// whole in memory, and the system can start putting it on the disk early. The file itself is not
// touched before Commit, which ends the replacement with the same checks and the same results as
// ReplaceFileContent would have at that moment. Staging failures (a temporary file that cannot be
// made, a write that fails) are kept and reported by Commit, as ReplaceFileContent would report
// them; content that cannot be staged is kept in memory instead. Destroying an uncommitted
// replacement leaves the file as it is and removes the temporary file.
class StagedReplacement {
public:
    static constexpr qsizetype kDefaultKeepInMemory = 256 * 1024;

    explicit StagedReplacement(QString fileName, qsizetype keepInMemory = kDefaultKeepInMemory);
    // Commit then replaces the file only while it still has this identity (as ReplaceFileContent).
    void RequireUnchanged(const std::optional<FileIdentity>& identity);
    ~StagedReplacement();
    StagedReplacement(const StagedReplacement&) = delete;
    StagedReplacement& operator=(const StagedReplacement&) = delete;

    void Append(QByteArrayView bytes);
    // The same for a piece the caller is done with, handed on without a copy where it can be.
    void AppendBuffer(QByteArray&& piece);
    // A buffer of `size` bytes for the caller to fill and hand back through AppendBuffer: where it can,
    // the room of a piece already written, so that the same memory serves again.
    QByteArray SpareBuffer(qsizetype size);
    // nullopt on success. Call once.
    std::optional<AtomicWriteError> Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarvelo
