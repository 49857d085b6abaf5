#pragma once
// A clock that tells what the test sets: Now() is `now`; Ticks() moves on by `step` at every
// read, so that a duration measured between two reads is exactly one step.

#include "text/Clock.h"

namespace tarvelo::test {

class FixedClock : public Clock {
public:
    QDateTime now;
    std::chrono::milliseconds step{0};

    QDateTime Now() const override { return now; }
    std::chrono::steady_clock::time_point Ticks() const override
    {
        ticks_ += step;
        return ticks_;
    }

private:
    mutable std::chrono::steady_clock::time_point ticks_{};
};

} // namespace tarvelo::test
