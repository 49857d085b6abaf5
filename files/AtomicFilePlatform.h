#pragma once
// What the two halves of the atomic replacement (AtomicFile_posix.cpp, AtomicFile_win.cpp) share
// with the common part in AtomicFile.cpp.

#include "files/AtomicFile.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace tarvelo::atomic_file {

// Hands the content to `write` (false when a write failed; then the body stops and says so).
using Writer = std::function<bool(QByteArrayView)>;
using ContentBody = std::function<bool(const Writer& write)>;

// The temporary file's name: short and independent of the document's name, so that a document
// whose name is already as long as the system allows can still be replaced.
QString TemporaryName(const QString& folder);

// The replacement itself: the body's bytes go to a temporary file beside the file, which then
// takes the file's place. Each platform half makes it.
std::optional<AtomicWriteError> Replace(const QString& fileName, const ContentBody& body,
                                        const std::optional<FileIdentity>& unchangedSince);

} // namespace tarvelo::atomic_file
