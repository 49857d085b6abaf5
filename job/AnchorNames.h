#pragma once
// The names an in-page link can reach, and whether a link's fragment reaches one, as a browser
// decides it: an element is reached by its id (any tag) or, for an a element, by its name; the
// fragment is looked up as the address holds it (characters outside printable ASCII, blanks and
// " < > ` percent-escaped as UTF-8), then percent-decoded as UTF-8. An empty fragment and "top"
// (any case) reach the top of the page. Names and fragments are compared exactly (letter case
// counts). Markup no browser shows (a conditional comment's) names nothing.

#include "job/MarkupReader.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace tarvelo {

// An attribute value as written (bytes of the page's encoding) made text, character references
// still as written.
using AttributeDecoder = std::function<QString(QByteArrayView)>;

// The decoder of a page whose markup bytes are UTF-8 (utf8) or in the code page in effect.
AttributeDecoder MakeAttributeDecoder(bool utf8);

// Adds the names the tag gives its page (none for an end tag or a hidden one), their character
// references resolved.
void AddAnchorNames(const MarkupTag& tag, const AttributeDecoder& decode, QSet<QString>& names);

// The fragment of a link read as a browser reads the attribute (see LinkInAttribute): what
// follows the first "#"; nullopt when there is no "#".
std::optional<QString> LinkFragment(const QString& link);

// Whether the fragment needs no name at all (empty, "top"), or is no anchor (a spreadsheet's
// range, "RANGE!A1"): such a fragment is never reported.
bool FragmentNeedsNoName(const QString& fragment);

// The name a fragment stands for once percent-decoded (as the log names it).
QString DecodedFragment(const QString& fragment);

// Whether some name among names is the one the fragment reaches.
bool FragmentReaches(const QString& fragment, const QSet<QString>& names);

// The names of a page on disk, read whole as a sheet page is (a byte-order mark, else the
// character set it declares, else the system code page). The names are the bytes' own only when
// the page reads as text; nullopt with why set when it could not be read, and with why empty when
// it holds more than maxNames names (or maxUnits UTF-16 units of them), which are then not kept.
std::optional<QSet<QString>> AnchorNamesOfPage(const QString& fileName, qsizetype maxNames,
                                               qsizetype maxUnits, QString& why);

} // namespace tarvelo
