/*
 * Deletes complete temporary copies beside a document, taking each writer's process id from the
 * file name and sparing copies whose writer may still run.
 */
#include "files/AtomicFileLeftovers.h"

#include "files/AtomicFilePlatform.h"
#include "files/PathUtils.h"

namespace tarvelo {

QStringList RemoveLeftoverCopies(const QString& fileName)
{
    using namespace atomic_file;
    const QString folder = ReplacementFolder(fileName);
    const qint64 self = CurrentProcessId();
    QStringList removed;
    for (const QString& name : NamesOfOursIn(folder)) {
        const std::optional<qint64> writer = CompleteCopyWriter(name);
        // A process id that the system has since reused counts as running, so that copy stays for
        // a later call.
        if (!writer || *writer == self || ProcessIsRunning(*writer))
            continue;
        const QString path = JoinPath(folder, name);
        if (RemoveFile(path))
            removed.append(path);
    }
    return removed;
}

} // namespace tarvelo
