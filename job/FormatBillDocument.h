#pragma once

#include "job/ReadLoop.h"

#include <QString>

namespace tarvelo {

class JobHost;

// Formats one document in place, then checks its links and its two workbooks.
// Without anyName only a file named exactly "gian.htm" is formatted (IsBillDocumentName).
// readLoop chooses how the document is read and written (both ways give the same result; tests
// hold one against the other).
void FormatBillDocument(JobHost& host, const QString& fileName, bool anyName,
                        ReadLoopChoice readLoop = ReadLoopChoice::Bytes);

} // namespace tarvelo
