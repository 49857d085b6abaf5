#pragma once
// A text as a JSON string for the command's --json lines.

#include <QString>

#include <string>

namespace tarvelo {

// Appends text as a quoted JSON string in UTF-8: '"', '\' and the control characters below
// U+0020 escaped, everything else as its UTF-8 bytes (what QString::toUtf8 gives, a lone
// surrogate included).
void AppendJsonString(std::string& out, QStringView text);

} // namespace tarvelo
