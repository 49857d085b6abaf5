#pragma once
// Reads a whole file into memory in one go, as the settings file and the workbooks' sheet pages
// are loaded. Each platform has its own half (WholeFile_posix.cpp, WholeFile_win.cpp).

#include <QByteArray>
#include <QString>
#include <utility>
#include <variant>

namespace tarvelo {

// Why a whole file was not read.
struct ReadFailure {
    enum class Kind {
        System,         // the system refused: see systemError
        NotRegularFile, // a device, a pipe or a socket: never read, and opening it never waits
        TooLarge,       // larger than the most the caller would read
    };
    Kind kind = Kind::System;
    // errno (GetLastError on Windows) for Kind::System, else 0. On POSIX systems a missing folder
    // on the way reads as ENOTDIR and a folder as EISDIR.
    int systemError = 0;

    // The file (or a folder on its way) is not there.
    bool missing() const;
};

// The outcome of a whole-file read: the bytes, or why there are none. Not being able to read a
// file is an outcome the callers expect and word themselves, so it is returned, not thrown.
class WholeFileRead {
public:
    WholeFileRead(QByteArray bytes) : outcome_(std::move(bytes)) {}
    WholeFileRead(ReadFailure failure) : outcome_(failure) {}

    bool ok() const { return std::holds_alternative<QByteArray>(outcome_); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const QByteArray& bytes() const& { return std::get<QByteArray>(outcome_); }
    QByteArray bytes() && { return std::get<QByteArray>(std::move(outcome_)); }
    // Only when !ok().
    const ReadFailure& failure() const { return std::get<ReadFailure>(outcome_); }

private:
    std::variant<QByteArray, ReadFailure> outcome_;
};

// The whole file, or why it could not be read. maxSize < 0: no limit.
WholeFileRead ReadWholeFile(const QString& fileName, long long maxSize = -1);

} // namespace tarvelo
