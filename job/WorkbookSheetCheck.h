#pragma once
// The workbook sheet check: the sheet pages ("sheet001.htm", "sheet002.htm", ... up to the first
// one missing) of the budget or settlement workbook that the document links to.

#include <QString>

namespace tarvelo {

struct BillJob;

// The folder of the sheet pages of the workbook last linked (job.document.linkedWorkbook) inside the
// workbook folder: "<document folder><workbookFolder>/<workbook>.files/".
QString WorkbookSheetFolder(const BillJob& job, const QString& workbookFolder);

// Walks the sheet pages in WorkbookSheetFolder(job, workbookFolder), when that folder exists:
// logs each sheet's form number and checks the links of its other lines. A linked workbook that a
// sheet's link reaches becomes the job's last linked workbook. The log's section names the budget
// workbook when workbookFolder is the budget folder setting, else the settlement workbook.
void CheckWorkbookSheets(BillJob& job, const QString& workbookFolder);

} // namespace tarvelo
