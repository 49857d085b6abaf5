#pragma once
// Replaces a file's whole content in one step: the bytes go to a temporary file in the same
// folder, which then takes the file's place by rename. On any failure the file keeps its old
// bytes and no temporary file is left behind. The file keeps its permission bits; a symbolic
// link is written through to its target and stays a link. A file the user may not write is
// refused (running as root: a file without any write permission bit, as a read-only file).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace tarvelo {

struct AtomicWriteError {
    enum class Stage {
        Create, // the file could not be created or replaced (read-only, folder missing, no access)
        Write,  // writing the bytes failed (disk full, ...)
    };
    Stage stage;
    int systemError; // errno (GetLastError on Windows)
};

// nullopt on success.
std::optional<AtomicWriteError> ReplaceFileContent(const QString& fileName, QByteArrayView bytes);

// The same with the content made piece by piece, so that a large file never has to be held
// whole in memory: `produce` is called with an empty buffer, appends the next bytes to it and
// returns false when no more follow (the bytes of that last call are written as well).
using ContentProducer = std::function<bool(QByteArray& piece)>;
std::optional<AtomicWriteError> ReplaceFileContent(const QString& fileName, const ContentProducer& produce);

} // namespace tarvelo
