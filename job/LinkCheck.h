#pragma once

#include <QString>

namespace tarvelo {

struct BillJob;
class WebProbe;

// Checks the first href="..." of one line. checkType 1: a line of the document; 2: a line of a
// workbook sheet. Findings go to the job's log; a malformed percent escape is thrown.
void LinkCheck(const QString& s, int checkType, BillJob& job);

// Tells the probe ahead about the web link that LinkCheck would probe for this line, if any.
void PrefetchWebLink(const QString& s, WebProbe& probe);

} // namespace tarvelo
