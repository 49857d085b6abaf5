// https trust on Windows: libcurl speaks TLS through Schannel, which verifies the server's chain
// against the Windows certificate store, as every other program on the machine does.

#include "web/CurlTrust.h"

namespace tarvelo::curl_trust {

bool Configure(CURL* easy, const QByteArray& extraCaFile)
{
    const char* caFile = extraCaFile.isEmpty() ? nullptr : extraCaFile.constData();
    // Revocation is not asked about, as OpenSSL does not ask by default on the other systems:
    // a revocation server out of reach would otherwise make every https link look broken.
    return curl_easy_setopt(easy, CURLOPT_CAINFO, caFile) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NO_REVOKE)) == CURLE_OK;
}

} // namespace tarvelo::curl_trust
