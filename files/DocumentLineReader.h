#pragma once
// Reads a document line by line. Line ends are found on the raw bytes: LF, CR LF, a CR as the
// last byte; a CR followed by anything else is dropped. 0x1A and 0x00 are ordinary bytes.
// A document that begins with the UTF-8 byte-order mark is read as UTF-8; one that begins with a
// UTF-16 mark is read in that byte order and its lines are handed over as UTF-8 (its raw lines
// too), UTF-16 that is no character becoming a byte that no UTF-8 holds. A document without a mark
// that holds UTF-16 all the same (Utf16Detection.h) is not read: Open raises UnmarkedUtf16.
// Only a regular file is read: anything else (a device, a pipe, a socket) raises NotARegularFile
// ("%s は通常のファイルではないため、処理しませんでした"), and opening never waits for a writer.
// The file is read up to the size it had when it was opened, so memory stays bounded by it.
// Every failure raises FileError with the Windows code and its message; a byte sequence that
// is not a character of the document's encoding raises EncodingError naming the path
// ("%s には文字コードを変換できないバイト列が含まれているため、書き換えませんでした").

#include "files/DocumentEncoding.h"
#include "files/FileIdentity.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo {

class DocumentLineReader {
public:
    DocumentLineReader();
    ~DocumentLineReader();
    DocumentLineReader(const DocumentLineReader&) = delete;
    DocumentLineReader& operator=(const DocumentLineReader&) = delete;

    void Open(const QString& fileName);
    bool AtEnd();
    QString ReadLine();
    void Close();

    // The next line as it stands in the file: every byte up to the LF that ends it (or up to the
    // end of the file), CRs included, LF excluded. The bytes stay valid until the next call of
    // AtEnd, ReadLine, ReadRawLine or Close. ReadLine() is DecodeRawLine(ReadRawLine()).
    QByteArrayView ReadRawLine();
    // The text of a raw line as ReadLine gives it: every CR dropped, then decoded; raises the same
    // encoding error for bytes that are no character.
    QString DecodeRawLine(QByteArrayView raw);
    // The last line that ReadRawLine gave followed by the rest of the reader's buffer, its LF first,
    // when that line stands whole in the buffer; a null view when it does not (a line that ran over
    // the end of a buffer, a last line without LF). Valid as long as ReadRawLine's bytes are. A
    // caller may search the bytes ahead once for what it would otherwise look for in every line.
    QByteArrayView LineAndReadAhead() const;
    // Passes over the first `bytes` bytes after the LF of the last line that ReadRawLine gave, which
    // must stand whole in the buffer with those bytes after it (see LineAndReadAhead): a caller
    // that has handled whole lines of the read-ahead itself goes on after them.
    void SkipReadAhead(qsizetype bytes);

    // Work to do on every buffer of bytes the reader reads, so that a caller can look at the
    // bytes ahead of its lines once instead of line by line: `analyse` gets which of the reader's
    // two buffers they are in (slot 0 or 1), the number of the read that filled it and the bytes.
    // On POSIX systems it runs on a thread of the reader's own, which reads and analyses the next
    // buffer while the lines of the one before are handled; elsewhere as each buffer is read. Set
    // it after Open and before the first line is read: the buffer that Open read is analysed at
    // once. BufferSlot and BufferFill tell which buffer and which read the lines now come from.
    using BufferAnalysis = std::function<void(int slot, quint64 fill, QByteArrayView bytes)>;
    void SetBufferAnalysis(BufferAnalysis analyse);
    int BufferSlot() const;
    quint64 BufferFill() const;

    bool isOpen() const;
    // Known after Open: how the document is encoded, and so how it must be written back.
    DocumentEncoding encoding() const;
    // Known after Open: the code page of a document in DocumentEncoding::Ansi (932 when it
    // declares a name of that code page, else the system's).
    int codePage() const;
    // Known after Open: the character set the document declares when the reader could not follow
    // the declaration (read as if there were none); empty otherwise.
    QByteArray ignoredCharset() const;
    // Known after Open: the file as it was opened, to tell later whether it changed since.
    const std::optional<FileIdentity>& identity() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarvelo
