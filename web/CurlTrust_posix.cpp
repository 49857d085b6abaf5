// https trust on POSIX systems: what OpenSSL trusts by default.

#include "web/CurlTrust.h"

#include <openssl/ssl.h>

namespace tarvelo::curl_trust {

namespace {

// Trust what OpenSSL trusts by default, so SSL_CERT_FILE and SSL_CERT_DIR apply as OpenSSL
// documents them, rather than the bundle path compiled into libcurl.
CURLcode UseDefaultVerifyPaths(CURL*, void* sslContext, void*)
{
    return SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(sslContext)) == 1
        ? CURLE_OK
        : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

bool Configure(CURL* easy, const QByteArray& extraCaFile)
{
    const char* caFile = extraCaFile.isEmpty() ? nullptr : extraCaFile.constData();
    return curl_easy_setopt(easy, CURLOPT_CAINFO, caFile) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr)) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, UseDefaultVerifyPaths) == CURLE_OK;
}

} // namespace tarvelo::curl_trust
