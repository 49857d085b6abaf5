#include "web/StandardProbe.h"

namespace tarvelo {

StandardProbe::StandardProbe(ProbeScheduler::Options options) : scheduler_(probe_, options)
{
}

} // namespace tarvelo
