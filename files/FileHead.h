#pragma once
// The first bytes of a file, for a look at what kind of file it is before it is read whole.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarvelo {

// Up to maxBytes from the start of the file (fewer when it is shorter); nullopt when it cannot be
// opened or read, which the caller leaves to the reader that reports such failures. Never call it
// on a device or a pipe: the read could wait for ever.
std::optional<QByteArray> ReadFileHead(const QString& fileName, qsizetype maxBytes);

} // namespace tarvelo
