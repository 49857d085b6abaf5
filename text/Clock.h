#pragma once
// The time, read through a clock that is passed in where code reads it, so that a test can say
// what time it is; the system's clocks by default.

#include <QDateTime>
#include <chrono>

namespace tarvelo {

class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time, for what a person reads: when a run started, the date in a name.
    virtual QDateTime Now() const = 0;
    // A time that only goes forward, for how long something took.
    virtual std::chrono::steady_clock::time_point Ticks() const = 0;
};

// The system's clocks (QDateTime::currentDateTime, std::chrono::steady_clock). Lives as long as
// the program; any thread may read it.
const Clock& SystemClock();

} // namespace tarvelo
