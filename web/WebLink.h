#pragma once
// How the web probe reads a link and what request it makes of it. Pure functions, safe to call
// from several threads at once.
//
// Reading a link: every "\" before the first "?" or "#" is taken as "/"; the scheme is the text
// before the first "://"; after it the query follows the first "?", the fragment the first "#"
// of the query (or of the rest when there is no query), the authority runs up to the first "/",
// the user information up to the authority's last "@", a bracketed host is an IPv6 literal and
// a colon separates host and port.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace tarvelo {

struct WebLinkParts {
    QString scheme;   // as written; compare without regard to case
    QString userInfo; // "user:password", empty when the link has none
    QString host;     // without the brackets of an IPv6 literal
    bool ipv6Literal = false;
    QString port; // as written after the colon; empty when none
    QString path; // "/" up to and including the last "/" before the document name
    QString document;
    QString query;    // without the "?"
    QString fragment; // without the "#"
};

// nullopt for a link without "://" (it has no host). The parts are not checked further.
std::optional<WebLinkParts> ParseWebLink(const QString& link);

// Everything a probe needs to send one GET.
struct WebRequest {
    QByteArray connectHost; // ASCII: a dotted address, an IDNA host name or "[v6 literal]"
    int port = 0;
    bool tls = false;            // exactly when the scheme is https
    bool ipv6 = false;           // connect over IPv6: only for a bracketed literal
    QByteArray target;           // the percent-encoded request target, never empty
    QByteArray hostHeader;       // the Host value; ":port" only when not the scheme's default
    bool hasCredentials = false; // a user name and a password in the link (never sent)
};

// nullopt when the link cannot be asked: no "://", another scheme than http or https without a
// port, an empty host, a port that is 0, not a number or above 65535, or a host with characters
// that no host name or address holds (so nothing from the link can reach the request's header
// lines). The fragment and the user information never reach the request; "." and ".." in the path
// are resolved on the text (see WithoutDotSegments).
std::optional<WebRequest> BuildWebRequest(const QString& link);

// Percent-encodes a path, document name or query for the request line: characters at or below
// U+0020, at or above U+0080 and " # % * + < > [ \ ] ^ ` { | } become "%XX" (upper-case hex) per
// UTF-8 byte; in a query ("keepPlus") the "+" goes out unchanged.
QByteArray EncodeRequestPart(QStringView text, bool keepPlus);

// The link as it may be shown: a password in the user information becomes "***"
// ("http://user:***@host/..."). Reads the authority as the probe does; other links come back
// unchanged.
QString MaskLinkPassword(const QString& link);

// The decoded link as it may be shown, its password masked whatever its spelling: the parts
// are read from the link as written, before any decoding (so an escaped "/", "?", "#", "\" or
// "@" in the password cannot move the end of the user information), and then once more from
// the decoded link (a ":" or "@" that only decoding reveals). rawLink is the link as written,
// decodedLink what DecodeLink made of it.
QString MaskedLinkForLog(const QString& rawLink, const QString& decodedLink);

} // namespace tarvelo
