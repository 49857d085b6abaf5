#pragma once
// The run log as a job on the run's worker thread writes it: every change waits in a batch that
// the window's thread takes over into the log it shows. The window is told once per batch (when
// the first change of a batch comes), not once per line, so a job that logs 100 000 lines does
// not flood the window's events; the lines reach the window exactly as they were written.

#include "job/RunLog.h"

#include <QList>

#include <functional>
#include <mutex>

namespace tarvelo::app {

class QueuedRunLog : public RunLog {
public:
    // batchStarted: called on the job's thread, without the lock, when a change arrives and no
    // batch is waiting; the window then takes the batch with TakeInto.
    explicit QueuedRunLog(std::function<void()> batchStarted) : batchStarted_(std::move(batchStarted)) {}

    void Add(const LogText& s) override;
    using RunLog::Add;
    void MarkLastLine(LogLevel level) override;
    void DescribeLastLine(const LogFacts& facts) override;

    // Applies the waiting changes, in their order, to the window's log (on the window's thread).
    void TakeInto(RunLog& log);

private:
    struct Change {
        enum class Kind { Add, Describe, Mark } kind;
        LogText text;
        LogFacts facts;
        LogLevel level = LogLevel::Info;
    };
    void Queue(Change change);

    std::function<void()> batchStarted_;
    std::mutex mutex_;
    QList<Change> batch_;
};

} // namespace tarvelo::app
