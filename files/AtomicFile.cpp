#include "files/AtomicFile.h"

#include "files/AtomicFilePlatform.h"
#include "files/PathUtils.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

// How a replacement is made durable: the temporary file is flushed to the disk (fsync) before
// it takes the file's place, so that a power cut right after the rename cannot leave a short or
// empty document behind the new name. The folder is flushed afterwards as well, best effort, so
// that the rename itself survives. The document is the user's only copy, so we pay for the flush.
//
// Hard links to the file are not kept: the file gets a new identity, as with any rename.

namespace tarvelo {

namespace {

// A short stand-in for this machine's name in the names of our temporary files (FNV-1a), so that
// a run never judges the process of another machine that shares the folder.
QString MachineTag()
{
    static const QString tag = [] {
        quint32 hash = 2166136261u;
        for (const char c : QSysInfo::machineHostName().toLower().toUtf8()) {
            hash ^= quint8(c);
            hash *= 16777619u;
        }
        return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
    }();
    return tag;
}

constexpr QLatin1StringView kOurPrefix(".tarvelo-");
constexpr QLatin1StringView kCompleteSuffix(".tmp");
constexpr QLatin1StringView kInProgressSuffix(".part");

} // namespace

atomic_file::TemporaryNames atomic_file::NewTemporaryNames(const QString& folder)
{
    const quint64 r = QRandomGenerator::global()->generate64();
    // The system's own separator: a Windows path of the "\\?\" form takes no "/".
    const QString stem = folder + kPathSeparator + kOurPrefix + MachineTag() + u'-'
        + QString::number(CurrentProcessId()) + u'-' + QStringLiteral("%1").arg(r, 16, 16, QLatin1Char('0'));
    return {stem + kInProgressSuffix, stem + kCompleteSuffix};
}

std::optional<qint64> atomic_file::CompleteCopyWriter(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.tarvelo-([0-9a-f]{8})-([0-9]{1,10})-[0-9a-f]{16}\\.tmp$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch() || match.captured(1) != MachineTag())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = match.captured(2).toLongLong(&ok);
    return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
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
