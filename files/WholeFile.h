#pragma once
// Reads a whole file into memory in one go, as the settings file and the workbooks' sheet pages
// are loaded. Each platform has its own half (WholeFile_posix.cpp, WholeFile_win.cpp).

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarvelo {

// The whole file, or nullopt and the system's error code (errno; GetLastError on Windows). On
// POSIX systems a missing folder on the way reads as ENOTDIR and a folder as EISDIR.
std::optional<QByteArray> ReadWholeFile(const QString& fileName, int& error);

} // namespace tarvelo
