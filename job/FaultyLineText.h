#pragma once
// The text of a document line whose bytes are not all characters of the document's encoding. Such a
// document is not rewritten, but its links are still checked, so its lines are read on as a browser
// reads them: each faulty byte sequence becomes U+FFFD.

#include "files/DocumentEncoding.h"

#include <QByteArrayView>
#include <QString>

namespace tarvelo {

// raw: the line as the reader gave it (see DocumentLineReader::ReadRawLine). Every CR is dropped
// first, as the reader drops it. In the ANSI code page a lead byte whose pair is no character is
// one U+FFFD, and so is its second byte unless that is ASCII; in UTF-8 each ill-formed sequence
// is one U+FFFD. Bytes that are characters decode as the reader decodes them.
QString FaultyLineText(QByteArrayView raw, DocumentEncoding encoding);

} // namespace tarvelo
