#pragma once
// What DocumentLineReader.cpp shares with its two platform halves (DocumentLineReader_posix.cpp,
// DocumentLineReader_win.cpp): the reader's state and the calls that reach the system.

#include "files/DocumentLineReader.h"
#include "text/Utf16.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvelo {

namespace document_reader {

inline constexpr qsizetype kBufferSize = 64 * 1024;
// The reader's two buffers lie in one block with this gap between them, so that a position just
// past the end of one is never the start of the other.
inline constexpr qsizetype kBufferGap = 64;

#ifndef _WIN32
class ReadAhead;
// Ends reading ahead; defined where ReadAhead is, so that the reader's state needs only its name.
struct EndReadAhead {
    void operator()(ReadAhead* readAhead) const;
};
#endif

// Raises FileError with the Windows code and its message.
[[noreturn]] void RaiseIoError(int code, const QString& path);
// Raises NotARegularFile naming the path.
[[noreturn]] void RaiseNotRegular(const QString& path);

} // namespace document_reader

struct DocumentLineReader::Impl {
    QString path;     // as given, for the error messages
    QString fullPath; // for the encoding message
    DocumentEncoding encoding = DocumentEncoding::Ansi;
    int codePage = 0;          // of an Ansi document
    QByteArray ignoredCharset; // a declaration that was not followed
#ifdef _WIN32
    HANDLE file = INVALID_HANDLE_VALUE;
#else
    int fd = -1;
#endif
    std::optional<FileIdentity> identity;
    long long left = -1; // bytes still to read of the size at the open; -1: no limit known
    bool open = false;
    bool atEof = false;
    std::unique_ptr<char[]> storage{new char[2 * document_reader::kBufferSize + document_reader::kBufferGap]};
    char* buffer = storage.get(); // the buffer the lines now come from
    int slot = 0;                 // which of the two it is (the second only while reading ahead)
    quint64 fill = 0;             // counts the reads into a buffer
    DocumentLineReader::BufferAnalysis analyse;
#ifndef _WIN32
    // Once a second buffer is read ahead.
    std::unique_ptr<document_reader::ReadAhead, document_reader::EndReadAhead> readAhead;
#endif
    qsizetype pos = 0;
    qsizetype len = 0;
    QByteArray pending;       // a line that runs over the end of the buffer
    qsizetype lineStart = -1; // where the last raw line starts in the buffer; -1: not in it
    QByteArray withoutCr;
    // A UTF-16 document: its bytes are turned into UTF-8 as they are read (Fill reads through
    // FillUtf16), beginning with the bytes that were read before the mark was known.
    std::unique_ptr<Utf16ToUtf8> utf16;
    QByteArray utf16Unread;
    QByteArray utf16Raw; // the bytes of the last read, before they are converted

    // Reads the next piece of the file into the buffer, appended after `keep` bytes already
    // there. False at the end of the file.
    bool Fill(qsizetype keep = 0);
    // Fill for a UTF-16 document: reads the file's next bytes and puts them into the buffer as
    // UTF-8, appended after `keep` bytes already there. False at the end of the file.
    bool FillUtf16(qsizetype keep);
    // Reads up to `room` bytes of the file at its current place, no more than is left of the size
    // it had when it was opened; 0 at the end. Raises the reader's error when the read fails.
    qsizetype ReadRaw(char* into, size_t room);
    // How much a read may bring after `keep` bytes of a buffer: the rest of the buffer, and no
    // more than is left of the size the file had when it was opened.
    size_t RoomAfter(qsizetype keep) const;
#ifndef _WIN32
    // Asks for the buffer after this one to be read (and analysed) ahead.
    void ReadNextAhead();
#endif
    char* SlotBuffer(int which) const
    {
        return storage.get() + which * (document_reader::kBufferSize + document_reader::kBufferGap);
    }
    void Analyse() const
    {
        if (analyse)
            analyse(slot, fill, QByteArrayView(buffer, len));
    }
    // The system's code of a failed call, as a Windows code (see SystemErrors.h).
    static int LastError();
    void CloseHandle() noexcept;
    // Opens the file for reading (fd or handle set); raises the reader's error when it cannot.
    void OpenFile(const QString& fileName);
    // Closes the open file; false when the system reports a failure.
    bool CloseFile();
    QString Decode(QByteArrayView bytes);
};

} // namespace tarvelo
