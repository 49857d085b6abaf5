#pragma once
// Reads a whole file into memory in one go, as the settings file and the workbooks' sheet pages
// are loaded. Each platform has its own half (WholeFile_posix.cpp, WholeFile_win.cpp).

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarvelo {

// The error of a path that names something other than a regular file or a folder (a device, a
// pipe, a socket): it is never read, and opening it never waits.
inline constexpr int kNotRegularFile = -1;
// The error of a file larger than the most the caller would read.
inline constexpr int kFileTooLarge = -2;

// The whole file, or nullopt and the system's error code (errno; GetLastError on Windows), or
// one of the two above. On POSIX systems a missing folder on the way reads as ENOTDIR and a
// folder as EISDIR. maxSize < 0: no limit.
std::optional<QByteArray> ReadWholeFile(const QString& fileName, int& error, long long maxSize = -1);

} // namespace tarvelo
