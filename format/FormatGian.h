#pragma once

#include <QString>

namespace tarvelo {

class JobHost;

// Formats one document in place, then checks its links and its two workbooks.
// Without forceFlg only a file named exactly "gian.htm" is formatted.
void FormatGian(JobHost& host, const QString& fileName, bool forceFlg);

} // namespace tarvelo
