#pragma once

#include <QString>

namespace tarvelo {

struct GianJob;

// Checks the first href="..." of one line. checkType 1: a line of the document; 2: a line of a
// workbook sheet. Findings go to the job's log; a malformed percent escape is thrown.
void LinkCheck(const QString& s, int checkType, GianJob& job);

} // namespace tarvelo
