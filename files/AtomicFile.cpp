#include "files/AtomicFile.h"

#include "files/AtomicFilePlatform.h"
#include "files/PathUtils.h"

#include <QRandomGenerator>

// How a replacement is made durable: the temporary file is flushed to the disk (fsync) before
// it takes the file's place, so that a power cut right after the rename cannot leave a short or
// empty document behind the new name. The folder is flushed afterwards as well, best effort, so
// that the rename itself survives. The document is the user's only copy, so we pay for the flush.
//
// Hard links to the file are not kept: the file gets a new identity, as with any rename.

namespace tarvelo {

QString atomic_file::TemporaryName(const QString& folder)
{
    const quint64 r = QRandomGenerator::global()->generate64();
    // The system's own separator: a Windows path of the "\\?\" form takes no "/".
    return folder + PathDelim + QStringLiteral(".tarvelo-%1.tmp").arg(r, 16, 16, QLatin1Char('0'));
}

using atomic_file::Replace;
using atomic_file::Writer;

std::optional<AtomicWriteError> ReplaceFileContent(const QString& fileName, QByteArrayView bytes,
                                                   const std::optional<FileIdentity>& unchangedSince)
{
    return Replace(fileName, [bytes](const Writer& write) { return write(bytes); }, unchangedSince);
}

std::optional<AtomicWriteError> ReplaceFileContent(const QString& fileName, const ContentProducer& produce,
                                                   const std::optional<FileIdentity>& unchangedSince)
{
    return Replace(fileName, [&produce](const Writer& write) {
        QByteArray piece;
        for (;;) {
            piece.resize(0); // keeps the buffer's room for the next piece
            const bool more = produce(piece);
            if (!piece.isEmpty() && !write(piece))
                return false;
            if (!more)
                return true;
        }
    }, unchangedSince);
}

} // namespace tarvelo
