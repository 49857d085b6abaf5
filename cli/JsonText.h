#pragma once
// A text as a JSON string for the command's --json lines.

#include <QString>

#include <string>

namespace tarvelo {

// Appends text as a quoted JSON string in UTF-8: '"', '\' and every hidden control
// (IsHiddenControl: C0, DEL, C1, U+2028, U+2029 and the bidirectional controls) escaped, so that
// the output holds no control character and a JSON line stays one line for every reader;
// everything else as its UTF-8 bytes (what QString::toUtf8 gives, a lone surrogate included).
void AppendJsonString(std::string& out, QStringView text);
// The same without the quotes, for a text appended in pieces (a piece must not end between the
// two halves of a surrogate pair).
void AppendJsonUnits(std::string& out, QStringView text);

} // namespace tarvelo
