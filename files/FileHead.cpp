/*
 * Reads at most maxBytes from the start of a file, repeating short reads until the buffer is full
 * or the file ends; a failed read discards what was already read.
 */
#include "files/FileHead.h"

#include <QFile>

namespace tarvelo {

std::optional<QByteArray> ReadFileHead(const QString& fileName, qsizetype maxBytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray head(maxBytes, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < maxBytes) {
        const qint64 n = file.read(head.data() + got, maxBytes - got);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    head.truncate(got);
    return head;
}

} // namespace tarvelo
