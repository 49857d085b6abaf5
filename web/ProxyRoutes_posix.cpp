#include "web/ProxyRoutes.h"

#include <initializer_list>

namespace tarvelo {

namespace {

// The first of the variables that is set to something.
QString Variable(const EnvironmentLookup& environment, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (QString value = environment(name); !value.isEmpty())
            return value;
    return {};
}

} // namespace

// The conventional variables, read at each probe: https_proxy for https, http_proxy for http,
// all_proxy for either; no_proxy names the hosts that go straight.
std::vector<ProxyRoute> SystemProxyRoutes(const WebRequest& request, const EnvironmentLookup& environment)
{
    const QString proxy = request.tls
        ? Variable(environment, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        : Variable(environment, {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    if (proxy.trimmed().isEmpty())
        return {ProxyRoute::Direct()};
    const QString bypass = Variable(environment, {"no_proxy", "NO_PROXY"});
    if (BypassNames(bypass, QString::fromLatin1(request.connectHost)))
        return {ProxyRoute::Direct()};
    return {ProxyRoute{ProxyUrl(proxy)}};
}

} // namespace tarvelo
