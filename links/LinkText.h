#pragma once
// How the link check classifies and shows link texts.

#include <QString>

namespace tarvelo {

// A link probed on the web: it begins with "http://" or "https://", scheme in any case.
bool IsWebLink(const QString& link);

// A link that begins with some other URL scheme (a letter, then letters, digits, "+", "-" or
// ".", at least two characters in all, then ":"), such as mailto: or ftp:. It cannot be checked.
// One letter before ":" is a drive, not a scheme.
bool HasOtherUrlScheme(const QString& link);

// The part of a local link that names the file: everything before the first "?" or "#".
QString LocalLinkPath(const QString& link);

// The link as the log may show it: a password in the user information is replaced by "***"
// ("http://user:***@host/..."). Links without one come back unchanged.
QString LinkForDisplay(const QString& link);

} // namespace tarvelo
