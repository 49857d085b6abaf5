/*
 * Collects log changes from the job's thread in a locked batch and replays them in order on
 * another log. Queue gathers the three kinds of change; TakeInto empties the batch and applies it.
 */
#include "QueuedRunLog.h"

namespace tarvelo::app {

void QueuedRunLog::Add(const LogText& s)
{
    Queue({Change::Kind::Add, s, {}});
}

void QueuedRunLog::MarkLastLine(LogLevel level)
{
    Queue({Change::Kind::Mark, {}, {}, level});
}

void QueuedRunLog::DescribeLastLine(const LogFacts& facts)
{
    Queue({Change::Kind::Describe, {}, facts});
}

void QueuedRunLog::Queue(Change change)
{
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = batch_.isEmpty();
        batch_.append(std::move(change));
    }
    // Called after the lock is released, so a callback that itself calls TakeInto does not
    // deadlock on mutex_.
    if (first && batchStarted_)
        batchStarted_();
}

void QueuedRunLog::TakeInto(RunLog& log)
{
    QList<Change> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short: writers can start a new batch while this one is being
        // applied.
        batch.swap(batch_);
    }
    for (const Change& change : batch) {
        switch (change.kind) {
        case Change::Kind::Add:
            log.Add(change.text);
            break;
        case Change::Kind::Describe:
            log.DescribeLastLine(change.facts);
            break;
        case Change::Kind::Mark:
            log.MarkLastLine(change.level);
            break;
        }
    }
}

} // namespace tarvelo::app
