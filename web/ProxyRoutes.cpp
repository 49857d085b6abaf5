#include "web/ProxyRoutes.h"


namespace tarvelo {

namespace {

QStringView WithoutBrackets(QStringView host)
{
    if (host.size() >= 2 && host.front() == u'[' && host.back() == u']')
        return host.sliced(1, host.size() - 2);
    return host;
}

// A dotted IPv4 address or an IPv6 literal, as a bypass entry may write one.
bool IsAddress(QStringView entry)
{
    if (entry.contains(u':'))
        return true;
    for (QChar c : entry)
        if (!(c.isDigit() || c == u'.'))
            return false;
    return !entry.isEmpty();
}

bool BypassEntryNames(QStringView entry, QStringView host)
{
    if (entry == u"*")
        return true;
    if (entry.compare(u"<local>", Qt::CaseInsensitive) == 0)
        return !host.contains(u'.') && !host.contains(u':');
    entry = WithoutBrackets(entry);
    if (entry.startsWith(u"*."))
        entry = entry.sliced(1);
    if (entry.startsWith(u'.'))
        return host.endsWith(entry, Qt::CaseInsensitive);
    if (host.compare(entry, Qt::CaseInsensitive) == 0)
        return true;
    // An address names itself only; a name names the hosts under it too.
    if (!IsAddress(entry) && host.size() > entry.size()
        && host.endsWith(entry, Qt::CaseInsensitive) && host[host.size() - entry.size() - 1] == u'.')
        return true;
    return false;
}

} // namespace

bool BypassNames(QStringView bypass, QStringView host)
{
    host = WithoutBrackets(host);
    qsizetype at = 0;
    while (at < bypass.size()) {
        qsizetype end = at;
        while (end < bypass.size() && bypass[end] != u',' && bypass[end] != u';' && !bypass[end].isSpace())
            ++end;
        const QStringView entry = bypass.sliced(at, end - at);
        if (!entry.isEmpty() && BypassEntryNames(entry, host))
            return true;
        at = end + 1;
    }
    return false;
}

QByteArray ProxyUrl(QStringView written)
{
    QByteArray url = written.trimmed().toLatin1();
    if (!url.contains("://"))
        url.prepend("http://");
    return url;
}

std::vector<ProxyRoute> ProxyRoutesFor(const ProxyChoice& choice, const WebRequest& request,
                                       const EnvironmentLookup& environment)
{
    const QString host = QString::fromLatin1(request.connectHost);
    switch (choice.mode) {
    case ProxyChoice::Mode::None:
        break;
    case ProxyChoice::Mode::Address:
        if (!choice.address.isEmpty() && !BypassNames(choice.bypass, host))
            return {ProxyRoute{ProxyUrl(choice.address)}};
        break;
    case ProxyChoice::Mode::System: {
        std::vector<ProxyRoute> routes = SystemProxyRoutes(request, environment);
        if (!routes.empty())
            return routes;
        break;
    }
    }
    return {ProxyRoute::Direct()};
}

} // namespace tarvelo
