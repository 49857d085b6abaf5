#pragma once
// The helper unit's routines that the jobs share.

#include <QString>

namespace tarvelo {

// Name without folder and extension: "gian" for ".../gian.htm".
QString ExtractFileNameOnly(const QString& fileName);

// Keeps only "-" and ASCII digits of source and converts them; 0 when that fails.
int DecodeNedan(const QString& source);

// Search that begins after startPos (after the whole surrogate pair when startPos is its first
// half); startPos <= 0 searches the whole text. Stops at the first U+0000. Result is a position
// in the whole of str, or 0.
int SearchPos(const QString& subStr, const QString& str, int startPos);

} // namespace tarvelo
