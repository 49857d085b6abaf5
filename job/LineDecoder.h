#pragma once
// The decoding of a read loop's lines.

#include <QByteArrayView>
#include <QString>

namespace tarvelo {

struct BillJob;
class DocumentLineReader;

// Decodes the lines of a read loop. Bytes that are no character are reported once, in the reader's
// own words, at the first line that holds them: the document is then not rewritten, and its lines
// are read on with U+FFFD in their place, for the link check.
class LineDecoder {
public:
    LineDecoder(BillJob& job, DocumentLineReader& reader) : job_(job), reader_(reader) {}

    QString Decode(QByteArrayView raw);

private:
    BillJob& job_;
    DocumentLineReader& reader_;
    bool reported_ = false;
};

} // namespace tarvelo
