#pragma once
// The settings of the web link check, kept in the settings file's section [web] (which older
// versions pass over):
//
//   [web]
//   proxy=                      empty: no proxy (the default); "system"; or "http://host:port"
//   proxy_bypass=               with an address: hosts that go straight ("intra.city.example; 10.1.2.3")
//   check_web=1                 0: web links are not probed; each document counts them instead
//
// An address never holds a user name or password: none is stored; a proxy that asks for a sign-in
// gets the logged-on user's (on Windows).

#include "files/IniFile.h"
#include "web/ProxyRoutes.h"

#include <QString>
#include <optional>

namespace tarvelo {

struct WebSettings {
    ProxyChoice proxy;
    bool checkWeb = true;

    // Each key read as written; a value that cannot be used is kept for Problem to name.
    static WebSettings FromIni(const IniFile& ini);
    // The three keys, for a save that writes them with other settings in one step.
    QList<IniEntry> Entries() const;
    // The three keys, written in one step.
    void WriteTo(IniFile& ini) const;
    // Why the settings cannot be used, in the user's words; nullopt when they can.
    std::optional<QString> Problem() const;

    // The proxy setting as the settings file holds it: "", "system" or the address.
    QString ProxyText() const;
    // Reads a proxy setting as written ("" none, "system", else an address to be checked).
    static ProxyChoice::Mode ModeOfText(const QString& text);

    bool operator==(const WebSettings&) const = default;

    // A check_web value other than 0 or 1, as written (empty when there is none).
    QString unreadableCheckWeb;
};

// Why a proxy address cannot be used (a user name or password in it, or no "http://host:port"),
// or nullopt when it can.
std::optional<QString> ProxyAddressProblem(const QString& address);
// Why a bypass list cannot be used (an entry with characters no host holds), or nullopt.
std::optional<QString> ProxyBypassProblem(const QString& bypass);

} // namespace tarvelo
