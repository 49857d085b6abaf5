// "system" on Windows: the proxy of the user's Internet Options, as WinHTTP reads it from the
// registry value the Internet Options write (automatic detection off, a manual proxy on loopback).

#include "support/LoopbackHttpServer.h"
#include "web/CurlWebProbe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace tarvelo {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::LoopbackHttpServer;

const wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// DefaultConnectionSettings for the test's life: a manual proxy and its exceptions, no automatic
// detection and no configuration script, so that nothing is looked for beyond loopback.
class InternetOptions {
public:
    InternetOptions(const std::string& proxy, const std::string& bypass)
    {
        std::string value;
        const auto dword = [&value](DWORD number) { value.append(reinterpret_cast<const char*>(&number), 4); };
        const auto text = [&](const std::string& s) {
            dword(DWORD(s.size()));
            value += s;
        };
        dword(0x46);   // the Internet Options' own mark
        dword(0);      // a counter
        dword(1 | 2);  // direct | manual proxy: no automatic detection, no script
        text(proxy);
        text(bypass);
        text("");      // no configuration script
        value.append(32, '\0');
        RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        RegSetValueExW(key_, L"DefaultConnectionSettings", 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(value.data()), DWORD(value.size()));
    }
    ~InternetOptions()
    {
        RegDeleteValueW(key_, L"DefaultConnectionSettings");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
};

TEST(ProbeSystemProxyWin, TheInternetOptionsProxyCarriesTheProbe)
{
    LoopbackHttpServer proxy;
    LoopbackHttpServer origin;
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());
    const ProxyChoice system{ProxyChoice::Mode::System, {}, {}};
    {
        InternetOptions options(proxyAddress, "intra.city.example");
        CurlWebProbe probe(system);
        EXPECT_TRUE(probe.Get(origin.url(u"/page.htm"_s)));
        EXPECT_EQ(proxy.connections(), 1);
        EXPECT_EQ(origin.connections(), 0);
        ASSERT_EQ(proxy.requests().size(), 1);
        EXPECT_TRUE(proxy.requests()[0].startsWith("GET http://127.0.0.1:" + QByteArray::number(origin.port())
                                                   + "/page.htm HTTP/1.1\r\n"));
    }
    {
        // The exceptions name the host: straight to it.
        InternetOptions options(proxyAddress, "127.0.0.1;<local>");
        CurlWebProbe probe(system);
        EXPECT_TRUE(probe.Get(origin.url(u"/page.htm"_s)));
        EXPECT_EQ(proxy.connections(), 1);
        EXPECT_EQ(origin.connections(), 1);
    }
}

} // namespace
} // namespace tarvelo
