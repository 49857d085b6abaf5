#pragma once

#include <QString>

namespace tarvelo {

class JobHost;

// Formats one document in place, then checks its links and its two workbooks.
// Without anyName only a file named exactly "gian.htm" is formatted.
void FormatBillDocument(JobHost& host, const QString& fileName, bool anyName);

} // namespace tarvelo
