#pragma once

#include <QString>

namespace tarvelo {

struct BillJob;

// Hands the probe, ahead of the read loop, every web link that the document's link checks will
// probe: the same lines the line rules will keep or re-point, with the settings of this moment.
// Does nothing when the probe does not work ahead. Our own errors (text/Errors.h) end the look
// ahead and are left for the read loop to meet and report; any other error is let out. The read
// loop calls it just before the first web link of the document is checked.
void PrefetchDocumentWebLinks(BillJob& job, const QString& fileName);

} // namespace tarvelo
