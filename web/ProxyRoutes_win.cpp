#include "web/ProxyRoutes.h"

#include <windows.h>
#include <winhttp.h>

#include <QStringList>

#include <optional>
#include <string>

namespace tarvelo {

namespace {

// Frees the strings WinHTTP hands over, on every path.
struct GlobalText {
    LPWSTR text = nullptr;
    ~GlobalText()
    {
        if (text)
            GlobalFree(text);
    }
    QString value() const { return text ? QString::fromWCharArray(text) : QString(); }
};

struct SessionHandle {
    HINTERNET handle = nullptr;
    ~SessionHandle()
    {
        if (handle)
            WinHttpCloseHandle(handle);
    }
};

QStringList ListEntries(const QString& list)
{
    QString spaced = list;
    spaced.replace(u';', u' ');
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

// A proxy list as WinHTTP gives it ("a:8080;b:8080", "DIRECT" allowed), or as the Internet
// Options keep it per scheme ("http=a:8080;https=b:8080"): the entries for this scheme in order.
std::vector<ProxyRoute> RoutesOfList(const QString& list, bool tls)
{
    std::vector<ProxyRoute> routes;
    const QStringList entries = ListEntries(list);
    const bool perScheme = list.contains(u'=');
    for (const QString& entry : entries) {
        QStringView proxy = entry;
        if (perScheme) {
            const qsizetype equals = entry.indexOf(u'=');
            if (equals < 0)
                continue;
            const QStringView scheme = QStringView(entry).first(equals);
            if (scheme.compare(tls ? u"https" : u"http", Qt::CaseInsensitive) != 0)
                continue;
            proxy = QStringView(entry).sliced(equals + 1);
        }
        if (proxy.compare(u"DIRECT", Qt::CaseInsensitive) == 0)
            routes.push_back(ProxyRoute::Direct());
        else if (!proxy.isEmpty())
            routes.push_back(ProxyRoute{ProxyUrl(proxy)});
    }
    return routes;
}

QString RequestUrl(const WebRequest& request)
{
    return QString::fromLatin1((request.tls ? "https://" : "http://") + request.hostHeader + request.target);
}

// What automatic detection or a configuration script says for the address; nullopt when
// neither gives an answer (then the manual settings apply, as Windows does).
std::optional<std::vector<ProxyRoute>> AutomaticRoutes(const WINHTTP_CURRENT_USER_IE_PROXY_CONFIG& config,
                                                       const WebRequest& request)
{
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (config.fAutoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (config.lpszAutoConfigUrl) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
    }
    if (options.dwFlags == 0)
        return std::nullopt;
    // The script's own download may need the user's sign-in.
    options.fAutoLogonIfChallenged = TRUE;

    SessionHandle session{WinHttpOpen(L"Tarvelo", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.handle)
        return std::nullopt;
    const std::wstring url = RequestUrl(request).toStdWString();
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session.handle, url.c_str(), &options, &info))
        return std::nullopt;
    GlobalText proxy{info.lpszProxy};
    GlobalText bypass{info.lpszProxyBypass};
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)
        return std::vector<ProxyRoute>{ProxyRoute::Direct()};
    if (BypassNames(bypass.value(), QString::fromLatin1(request.connectHost)))
        return std::vector<ProxyRoute>{ProxyRoute::Direct()};
    std::vector<ProxyRoute> routes = RoutesOfList(proxy.value(), request.tls);
    if (routes.empty())
        routes.push_back(ProxyRoute::Direct());
    return routes;
}

} // namespace

// The user's Internet Options: automatic detection and a configuration script first, asked per
// address through WinHTTP; else the manual proxy and its exceptions. Windows programs do not take
// their proxy from the environment.
std::vector<ProxyRoute> SystemProxyRoutes(const WebRequest& request, const EnvironmentLookup&)
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config))
        return {ProxyRoute::Direct()};
    GlobalText autoConfigUrl{config.lpszAutoConfigUrl};
    GlobalText proxy{config.lpszProxy};
    GlobalText bypass{config.lpszProxyBypass};

    if (std::optional<std::vector<ProxyRoute>> automatic = AutomaticRoutes(config, request))
        return *std::move(automatic);
    if (proxy.value().isEmpty() || BypassNames(bypass.value(), QString::fromLatin1(request.connectHost)))
        return {ProxyRoute::Direct()};
    std::vector<ProxyRoute> routes = RoutesOfList(proxy.value(), request.tls);
    if (routes.empty())
        routes.push_back(ProxyRoute::Direct());
    return routes;
}

} // namespace tarvelo
