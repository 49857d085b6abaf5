#pragma once
// Prints the run log's lines as they become final, and counts what they tell.
//
// A line is handed over as soon as it is final: its texts are copied into a batch, and a thread
// of the printer's own turns the batch into output and writes it, so that the job's thread spends
// no time on the output's format or on the stream. The thread prints a batch once it has grown,
// and otherwise within a twentieth of a second, so that a run that is killed has printed all but
// the lines of its last moment. Flush waits until every line handed over is out.
//
// Output that can no longer be written (the reader of a pipe is gone) is remembered, so that the
// run can end after the current document.

#include "job/LogFacts.h"
#include "job/RunLog.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo {

struct PrinterOptions {
    bool json = false;
    bool colour = false;
    bool quiet = false; // only the lines of problems
};

// What a run did, counted from its log.
struct RunCounts {
    int documentsDone = 0;
    int documentsRefused = 0;
    int problems = 0;
};

class LogPrinter {
public:
    // Prints the lines of `log` to `out`, which only the printer writes to until Flush returns.
    LogPrinter(const RunLogModel& log, std::ostream& out, PrinterOptions options);
    // Prints what was handed over, then ends the thread.
    ~LogPrinter();
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;

    // All lines but the last: a later mark can only touch the last line.
    void PrintFinal() { PrintUpTo(log_.lineCount() - 1); }
    void PrintAll() { PrintUpTo(log_.lineCount()); }
    // Waits until every line handed over is written and flushed.
    void Flush();

    // Counted as the lines are handed over.
    const RunCounts& counts() const { return counts_; }
    bool outputLost() const { return outputLost_.load(std::memory_order_relaxed); }

private:
    // A line's own values, and where its four texts end in the batch's units.
    struct LineEntry {
        bool error = false;
        LogKind kind = LogKind::Note;
        BrokenReason reason = BrokenReason::None;
        int httpStatus = 0;
        size_t textEnd = 0;
        size_t documentEnd = 0;
        size_t linkEnd = 0;
        size_t targetEnd = 0;
    };
    // Lines handed over and not yet printed: their texts one after another in `units`.
    struct Batch {
        std::vector<LineEntry> lines;
        std::u16string units;
    };

    void PrintUpTo(int end);
    void Count(const RunLogModel::Line& line);
    static void Append(Batch& batch, const RunLogModel::Line& line);
    // Whether a batch is long enough to be printed at once.
    static bool Full(const Batch& batch);
    void Run();
    // The batch's lines as they are printed.
    void Format(const Batch& batch, std::string& text) const;

    const RunLogModel& log_;
    std::ostream& out_;
    const PrinterOptions options_;
    int handedOver_ = 0;
    RunCounts counts_;
    std::atomic<bool> outputLost_ = false;

    std::mutex mutex_;
    std::condition_variable handed_;  // a batch has grown, a flush is wanted, or the printer ends
    std::condition_variable printed_; // the thread has printed all it was handed
    Batch inbox_;
    bool printing_ = false; // the thread is printing a batch it took
    bool flushWanted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tarvelo
