#pragma once
// The text of bytes that are not all characters of their encoding. A document holding such bytes is
// not rewritten, but its links are still checked (and so are a sheet page's), so its lines are read
// on as a browser reads them: each faulty byte sequence becomes U+FFFD.

#include "files/DocumentEncoding.h"

#include <QByteArrayView>
#include <QString>

namespace tarvelo {

// Bytes in the document's encoding (without a byte-order mark) as text, as a browser reads them: in
// the ANSI code page a lead byte whose pair is no character is one U+FFFD, and so is its second
// byte unless that is ASCII; in UTF-8 each ill-formed sequence is one U+FFFD. Bytes that are
// characters decode as the reader decodes them.
QString TextShowingFaults(QByteArrayView bytes, DocumentEncoding encoding);

// raw: the line as the reader gave it (see DocumentLineReader::ReadRawLine). Every CR is dropped
// first, as the reader drops it; the rest as TextShowingFaults reads it.
QString FaultyLineText(QByteArrayView raw, DocumentEncoding encoding);

} // namespace tarvelo
