#pragma once
// Where a link moved: the Location of a redirect answer, as a reader may be shown it.

#include <QByteArray>
#include <QString>

namespace tarvelo {

// The Location header of the answer to the link's probe, resolved against the address that was
// asked (a relative "/new/" becomes "https://host/new/"), a password in it shown as "***", and
// every character that a URL does not hold as it is (controls, blanks, non-ASCII) percent-escaped.
// Empty when there is no location.
QString MovedLocation(const QString& link, const QByteArray& location);

} // namespace tarvelo
