#include "web/StandardProbe.h"

namespace tarvelo {

StandardProbe::StandardProbe(ProbeScheduler::Options options, ProxyChoice proxy)
    : probe_(std::move(proxy))
    , scheduler_(probe_, options)
{
}

} // namespace tarvelo
