#pragma once
// Reads a document line by line. Line ends are found on the raw bytes: LF, CR LF, a CR as the
// last byte; a CR followed by anything else is dropped. 0x1A and 0x00 are ordinary bytes.
// A document that begins with the UTF-8 byte-order mark is read as UTF-8.
// Every failure raises EInOutError with the Windows code and its message; a byte sequence that
// is not a character of the document's encoding raises EEncodingError naming the path
// ("%s には文字コードを変換できないバイト列が含まれているため、書き換えませんでした").

#include "common/DocumentEncoding.h"

#include <QString>
#include <memory>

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

    bool isOpen() const;
    // Known after Open: how the document is encoded, and so how it must be written back.
    DocumentEncoding encoding() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarvelo
