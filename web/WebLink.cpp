#include "web/WebLink.h"

#include "web/LinkText.h"

#include "text/Errors.h"
#include "text/UrlDecode.h"

#include <QUrl>

namespace tarvelo {

namespace {

// Where the pieces of a link lie, as indices into the link with its early backslashes turned.
// The query is cut off first, so a "#" before the first "?" stays in the path.
struct LinkLayout {
    QString text;            // the link, "\" before the first "?" or "#" as "/"
    qsizetype schemeEnd = 0; // index of "://"
    qsizetype authorityBegin = 0;
    qsizetype authorityEnd = 0; // index of the "/" that ends the authority, or restEnd
    qsizetype restEnd = 0;      // end of the path and document name
    qsizetype queryBegin = -1;  // after "?", -1 when none
    qsizetype queryEnd = -1;
    qsizetype fragmentBegin = -1; // after "#", -1 when none
};

std::optional<LinkLayout> LayOut(const QString& link)
{
    LinkLayout l;
    l.text = link;
    qsizetype stop = 0;
    while (stop < l.text.size() && l.text.at(stop) != u'?' && l.text.at(stop) != u'#')
        ++stop;
    for (qsizetype i = 0; i < stop; ++i)
        if (l.text.at(i) == u'\\')
            l.text[i] = u'/';

    const QString& s = l.text;
    l.schemeEnd = s.indexOf(QLatin1String("://"));
    if (l.schemeEnd < 0)
        return std::nullopt;
    l.authorityBegin = l.schemeEnd + 3;

    const qsizetype question = s.indexOf(u'?', l.authorityBegin);
    if (question >= 0) {
        l.restEnd = question;
        l.queryBegin = question + 1;
        const qsizetype hash = s.indexOf(u'#', l.queryBegin);
        l.queryEnd = hash >= 0 ? hash : s.size();
        if (hash >= 0)
            l.fragmentBegin = hash + 1;
    } else {
        const qsizetype hash = s.indexOf(u'#', l.authorityBegin);
        l.restEnd = hash >= 0 ? hash : s.size();
        if (hash >= 0)
            l.fragmentBegin = hash + 1;
    }

    const qsizetype slash = s.indexOf(u'/', l.authorityBegin);
    l.authorityEnd = (slash >= 0 && slash < l.restEnd) ? slash : l.restEnd;
    return l;
}

bool IsHostNameChar(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"-._~!$&'()*+,;=").contains(QChar(c));
}

bool IsIpv6LiteralChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':'
        || c == u'.';
}

template <typename Pred> bool AllOf(QStringView text, Pred pred)
{
    for (QChar c : text)
        if (!pred(c.unicode()))
            return false;
    return true;
}

bool IsAscii(QStringView text)
{
    return AllOf(text, [](char16_t c) { return c < 0x80; });
}

// 1 to 65535 in decimal digits; 0 for anything else.
int ParsePort(const QString& text)
{
    if (text.isEmpty() || text.size() > 5 || !AllOf(text, [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    const int value = text.toInt();
    return value <= 65535 ? value : 0;
}

} // namespace

std::optional<WebLinkParts> ParseWebLink(const QString& link)
{
    const std::optional<LinkLayout> layout = LayOut(link);
    if (!layout)
        return std::nullopt;
    const LinkLayout& l = *layout;
    const QString& s = l.text;

    WebLinkParts parts;
    parts.scheme = s.left(l.schemeEnd);
    if (l.queryBegin >= 0)
        parts.query = s.mid(l.queryBegin, l.queryEnd - l.queryBegin);
    if (l.fragmentBegin >= 0)
        parts.fragment = s.mid(l.fragmentBegin);

    const QString pathText
        = l.authorityEnd < l.restEnd ? s.mid(l.authorityEnd + 1, l.restEnd - l.authorityEnd - 1) : QString();
    const qsizetype lastSlash = pathText.lastIndexOf(u'/');
    parts.path = QLatin1Char('/') + pathText.left(lastSlash + 1);
    parts.document = pathText.mid(lastSlash + 1);

    QString authority = s.mid(l.authorityBegin, l.authorityEnd - l.authorityBegin);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        parts.userInfo = authority.left(at);
        authority.remove(0, at + 1);
    }

    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        const bool portOrEnd
            = close >= 0 && (close + 1 == authority.size() || authority.at(close + 1) == u':');
        if (portOrEnd) {
            parts.ipv6Literal = true;
            parts.host = authority.mid(1, close - 1);
            parts.port = authority.mid(close + 2);
            return parts;
        }
        // Not a well-formed literal: kept whole, so the host check refuses it.
        parts.host = authority;
        return parts;
    }

    const qsizetype colon = authority.indexOf(u':');
    parts.host = colon >= 0 ? authority.left(colon) : authority;
    if (colon >= 0)
        parts.port = authority.mid(colon + 1);
    return parts;
}

QByteArray EncodeRequestPart(QStringView text, bool keepPlus)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    static constexpr QStringView alwaysEncoded = u"\"#%*+<>[\\]^`{|}";

    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool encode
            = c <= 0x20 || c >= 0x80 || (alwaysEncoded.contains(QChar(c)) && !(keepPlus && c == u'+'));
        if (!encode) {
            out.append(static_cast<char>(c));
            continue;
        }
        const qsizetype units
            = (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QByteArray utf8 = text.mid(i, units).toUtf8();
        i += units - 1;
        for (char byte : utf8) {
            const auto b = static_cast<unsigned char>(byte);
            out.append('%');
            out.append(hexDigits[b >> 4]);
            out.append(hexDigits[b & 0x0F]);
        }
    }
    return out;
}

std::optional<WebRequest> BuildWebRequest(const QString& link)
{
    const std::optional<WebLinkParts> parts = ParseWebLink(link);
    if (!parts)
        return std::nullopt;

    WebRequest request;
    const bool isHttp = parts->scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    const bool isHttps = parts->scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int defaultPort = isHttps ? 443 : isHttp ? 80 : 0;
    request.tls = isHttps;

    if (parts->port.isEmpty()) {
        if (defaultPort == 0)
            return std::nullopt;
        request.port = defaultPort;
    } else {
        request.port = ParsePort(parts->port);
        if (request.port == 0)
            return std::nullopt;
    }

    if (parts->host.isEmpty())
        return std::nullopt;
    QByteArray host;
    if (parts->ipv6Literal) {
        if (!parts->host.contains(u':') || !AllOf(parts->host, IsIpv6LiteralChar))
            return std::nullopt;
        host = '[' + parts->host.toLatin1() + ']';
        request.ipv6 = true;
    } else {
        host = IsAscii(parts->host) ? parts->host.toLatin1() : QUrl::toAce(parts->host);
        if (host.isEmpty() || !AllOf(QString::fromLatin1(host), IsHostNameChar))
            return std::nullopt;
    }
    request.connectHost = host;
    request.hostHeader = host;
    if (request.port != defaultPort)
        request.hostHeader += ':' + QByteArray::number(request.port);

    // "." and ".." in the path are resolved as a browser resolves them before it asks.
    request.target = EncodeRequestPart(WithoutDotSegments(parts->path + parts->document, u'/'), false);
    if (!parts->query.isEmpty())
        request.target += '?' + EncodeRequestPart(parts->query, true);

    const qsizetype colon = parts->userInfo.indexOf(u':');
    request.hasCredentials = colon > 0 && colon + 1 < parts->userInfo.size();
    return request;
}

QString MaskLinkPassword(const QString& link)
{
    const std::optional<LinkLayout> layout = LayOut(link);
    if (!layout)
        return link;
    const LinkLayout& l = *layout;
    const qsizetype at = l.text.lastIndexOf(u'@', l.authorityEnd - 1);
    if (at < l.authorityBegin)
        return link;
    const qsizetype colon = l.text.indexOf(u':', l.authorityBegin);
    if (colon < 0 || colon + 1 >= at)
        return link;
    return link.left(colon + 1) + QLatin1String("***") + link.mid(at);
}

QString MaskedLinkForLog(const QString& rawLink, const QString& decodedLink)
{
    const QString maskedRaw = MaskLinkPassword(rawLink);
    if (maskedRaw == rawLink)
        return MaskLinkPassword(decodedLink);
    try {
        return MaskLinkPassword(DecodeLink(maskedRaw));
    } catch (const Exception&) {
        // A malformed escape after the mask: shown as written rather than with its password.
        return maskedRaw;
    }
}

} // namespace tarvelo
