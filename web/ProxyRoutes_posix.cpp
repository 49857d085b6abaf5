#include "web/ProxyRoutes.h"

#include <cstdlib>

namespace tarvelo {

namespace {

// The first of the variables that is set to something.
QByteArray Variable(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (const char* value = std::getenv(name); value && *value)
            return QByteArray(value);
    return {};
}

} // namespace

// The conventional variables, read at each probe: https_proxy for https, http_proxy for http,
// all_proxy for either; no_proxy names the hosts that go straight.
std::vector<ProxyRoute> SystemProxyRoutes(const WebRequest& request)
{
    const QByteArray proxy = request.tls ? Variable({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                         : Variable({"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    if (proxy.trimmed().isEmpty())
        return {ProxyRoute::Direct()};
    const QString bypass = QString::fromLocal8Bit(Variable({"no_proxy", "NO_PROXY"}));
    if (BypassNames(bypass, QString::fromLatin1(request.connectHost)))
        return {ProxyRoute::Direct()};
    return {ProxyRoute{ProxyUrl(QString::fromLocal8Bit(proxy))}};
}

} // namespace tarvelo
