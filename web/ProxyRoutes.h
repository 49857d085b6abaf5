#pragma once
// Which way a probe takes to a web address: straight to the host, or through a proxy. The user
// chooses none (the default: always straight), the system's own configuration, or one address
// with a list of hosts that go straight.

#include "text/Environment.h"
#include "web/WebLink.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace tarvelo {

struct ProxyChoice {
    enum class Mode {
        None,    // every probe goes straight to its host, whatever the system is set to
        System,  // the system's configuration: the user's Internet Options on Windows (automatic
                 // detection and a configuration script included), http_proxy, https_proxy and
                 // no_proxy (either case) elsewhere
        Address, // the proxy at `address`, except for the hosts `bypass` names
    };
    Mode mode = Mode::None;
    QString address; // "http://host:port"
    QString bypass;  // see BypassNames

    bool operator==(const ProxyChoice&) const = default;
};

// One way to an address: through the proxy "http://host:port", or straight when it is empty.
struct ProxyRoute {
    QByteArray proxy;
    bool direct() const { return proxy.isEmpty(); }
    static ProxyRoute Direct() { return {}; }
};

// The ways to try for the request, in order (never none): the next is tried only when the proxy
// of one cannot be reached. environment: where the system's choice reads the variables.
std::vector<ProxyRoute> ProxyRoutesFor(const ProxyChoice& choice, const WebRequest& request,
                                       const EnvironmentLookup& environment = SystemEnvironmentVariable);

// The system's routes for the request (the platform's half): on Windows the user's Internet
// Options (environment is not read), elsewhere the variables http_proxy, https_proxy, all_proxy
// and no_proxy (either case) as environment gives them.
std::vector<ProxyRoute> SystemProxyRoutes(const WebRequest& request, const EnvironmentLookup& environment);

// Whether a bypass list names the host. Entries are separated by ",", ";" or blanks; case is
// ignored. "*" names every host, "<local>" a host name without a dot, "*.city.example" and
// ".city.example" the hosts under that domain, "city.example" that host and the hosts under it;
// an address (127.0.0.1, ::1, with or without brackets) names itself only.
bool BypassNames(QStringView bypass, QStringView host);

// A proxy as the system writes it ("host:port", "http://host:port/") in the form a route takes.
QByteArray ProxyUrl(QStringView written);

} // namespace tarvelo
