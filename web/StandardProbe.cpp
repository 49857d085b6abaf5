#include "web/StandardProbe.h"

#include <QByteArray>
#include <QtGlobal>

namespace tarvelo {

namespace {

ProbeScheduler::Options OptionsFromEnvironment()
{
    ProbeScheduler::Options options;
    options.oneAtATime = qgetenv("TARVELO_ONE_AT_A_TIME_PROBES") == "1";
    return options;
}

} // namespace

StandardProbe::StandardProbe() : scheduler_(probe_, OptionsFromEnvironment())
{
}

} // namespace tarvelo
