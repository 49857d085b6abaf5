/*
 * Hands out one stateless clock that forwards each reading to Qt or the standard library.
 */
#include "text/Clock.h"

namespace tarvelo {

namespace {

class RealClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    std::chrono::steady_clock::time_point Ticks() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

const Clock& SystemClock()
{
    // Built on first use, once even if threads race.
    static const RealClock clock;
    return clock;
}

} // namespace tarvelo
