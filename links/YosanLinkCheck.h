#pragma once

namespace tarvelo {

struct GianJob;

// Walks the sheet pages of the workbook that the document links to, in the folder named by
// job.YosanOrKessan: logs each sheet's form number and checks the links of its other lines.
void YosanLinkCheck(GianJob& job);

} // namespace tarvelo
