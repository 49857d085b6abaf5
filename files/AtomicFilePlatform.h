#pragma once
// What the two halves of the atomic replacement (AtomicFile_posix.cpp, AtomicFile_win.cpp) share
// with the common part in AtomicFile.cpp and with the removal of leftovers in
// AtomicFileLeftovers.cpp.

#include "files/AtomicFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvelo::atomic_file {

// Hands the content to `write` (false when a write failed; then the body stops and says so).
using Writer = std::function<bool(QByteArrayView)>;
using ContentBody = std::function<bool(const Writer& write)>;

// The names of one temporary file, short and independent of the document's name (so that a
// document whose name is already as long as the system allows can still be replaced):
//   .tarvelo-<host>-<pid>-<random>.part  while its content is being written
//   .tarvelo-<host>-<pid>-<random>.tmp   once it holds the whole new content, just before it
//                                        takes the document's place
// The leading dot keeps it out of publishing tools; host (a hash of the machine's name) and pid
// name the run that writes it, so that a later run can tell a copy whose writer has ended.
struct TemporaryNames {
    QString inProgress;
    QString complete;
};
TemporaryNames NewTemporaryNames(const QString& folder);

// What a name of ours says of the file: in the folder it lies in, a complete copy written by
// this machine's process `pid`. nullopt for any other name (in progress, another machine's,
// not ours at all).
std::optional<qint64> CompleteCopyWriter(const QString& name);

// Whether a process of this machine is still running; true when it cannot be told.
bool ProcessIsRunning(qint64 pid);
qint64 CurrentProcessId();

// The replacement itself: the body's bytes go to a temporary file beside the file, which then
// takes the file's place. Each platform half makes it.
std::optional<AtomicWriteError> Replace(const QString& fileName, const ContentBody& body,
                                        const std::optional<FileIdentity>& unchangedSince);

// The folder in which the replacement puts the temporary files of a file (links followed).
QString ReplacementFolder(const QString& fileName);
// The names in a folder that begin with ".tarvelo-" (none when it cannot be listed).
QStringList NamesOfOursIn(const QString& folder);
// Removes a file of that folder; false when it could not.
bool RemoveFile(const QString& path);

} // namespace tarvelo::atomic_file
