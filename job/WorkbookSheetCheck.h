#pragma once

namespace tarvelo {

struct BillJob;

// Walks the sheet pages of the workbook that the document links to, in the folder named by
// job.workbookFolder: logs each sheet's form number and checks the links of its other lines.
void CheckWorkbookSheets(BillJob& job);

} // namespace tarvelo
