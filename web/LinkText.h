#pragma once
// How the link check classifies and shows link texts.

#include <QString>
#include <optional>

namespace tarvelo {

// The text of the line's first href="..." attribute, undecoded: from after href=" up to the next
// double quote, searched from the character after the link's first (so an empty attribute runs to
// the following quote); empty when no quote follows. nullopt when the line has no href=".
std::optional<QString> FirstHrefValue(const QString& line);
// The same text as a view into the line.
std::optional<QStringView> FirstHrefView(const QString& line);

// The link that an attribute value as written (see FirstHrefView) stands for, as a browser reads
// it: character references decoded ("&amp;" is "&", "&#45;" is "-"), then C0 controls and blanks
// around it dropped and ASCII tabs and line breaks inside it removed. Percent escapes stay. A value
// with nothing to change comes back as the same text, shared rather than copied (a link may be as
// long as its line).
QString LinkInAttribute(const QString& written);

// The path with its "." and ".." names resolved on the text, as a browser resolves the path of a
// link (a missing folder before ".." does not matter): "." goes, ".." takes the name before it away
// but never the root ("/", a drive "C:", with "\\" as separator a share "\\server\share"). Other
// names stay as they are, empty ones too; a path ending in "." or ".." ends with the separator.
QString WithoutDotSegments(const QString& path, QChar separator);

// A link probed on the web: it begins with "http://" or "https://", scheme in any case.
bool IsWebLink(const QString& link);

// A link that begins with some other URL scheme (a letter, then letters, digits, "+", "-" or
// ".", at least two characters in all, then ":"), such as mailto: or ftp:. It cannot be checked.
// One letter before ":" is a drive, not a scheme.
bool HasOtherUrlScheme(const QString& link);

// The part of a local link that names the file: everything before the first "?" or "#", with
// every "\" taken as "/", as browsers and Windows read it.
QString LocalLinkPath(const QString& link);

// A link to the author's own disk, which no published page can reach: a "file:" link (any case),
// a drive letter ("C:\...", "C:/...", "C:..."), a network share ("\\server\..."), or a path
// that is rooted or climbs out of the document's folder ("/...", "../...") into a user's folders
// (its first folder "Users", "Documents and Settings" or "home", or a folder "AppData" on the
// way). "\" counts as "/".
bool IsLocalDiskLink(const QString& link);

} // namespace tarvelo
