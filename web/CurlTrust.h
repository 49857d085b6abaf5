#pragma once
// Whom the web probe's https connections trust: each platform has its half (CurlTrust_posix.cpp:
// OpenSSL's default verify locations; CurlTrust_win.cpp: the Windows certificate store through
// Schannel).

#include <QByteArray>

#include <curl/curl.h>

namespace tarvelo::curl_trust {

// Sets the trust options of one transfer. extraCaFile, when not empty, names a PEM file of
// certificates that the probe trusts as well (Schannel: instead of the system store). False when
// libcurl refuses an option.
bool Configure(CURL* easy, const QByteArray& extraCaFile);

} // namespace tarvelo::curl_trust
