#pragma once
// How a log line is shown to people (the window, the command's plain output, the saved log): a
// name or link can hold any character, and a control character would split the line, forge
// another one, or reach a terminal as a command. Each such character is shown as a visible
// stand-in instead; the log itself (and the command's JSON) keeps the true text.

#include <QString>
#include <QStringView>

namespace tarvelo {

// C0 and C1 control characters (the tab and DEL among them), the line and paragraph separators
// U+2028 and U+2029, and the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069).
bool IsHiddenControl(char16_t unit);

// The text with each hidden control shown as its stand-in: U+0000 to U+001F as the control
// pictures U+2400 to U+241F ("␍", "␊", "␉", "␛", ...), DEL as U+2421 "␡", every other one as
// "<U+XXXX>" with four upper-case hex digits. A text without them comes back as it is.
QString ShownText(const QString& text);
QString ShownText(QStringView text);

} // namespace tarvelo
