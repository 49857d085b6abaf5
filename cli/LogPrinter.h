#pragma once
// Prints the run log's lines as they become final, and counts what they tell.
//
// A line is handed over as soon as it is final: the printer keeps it (its texts are shared, not
// copied) in a batch, and a thread of the printer's own turns the batch into output and writes
// it, so that the job's thread spends no time on the output's format or on the stream. The thread
// prints a batch once it has grown, and otherwise within a twentieth of a second, so that a run
// that is killed has printed all but the lines of its last moment. Flush waits until every line
// handed over is out. Nothing is kept once printed: the memory is that of a batch, and a line is
// written out in pieces, so even a line of many megabytes costs little beside its own texts.
//
// Output that can no longer be written is remembered, so that the run can end after the current
// document, and nothing more is written to it.

#include "job/LogFacts.h"
#include "job/RunLog.h"
#include "job/RunTotals.h"

#include <QStringView>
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
    bool quiet = false; // only the lines of problems and cautions
};

class LogPrinter {
public:
    // Prints to `out`, which only the printer writes to until Flush returns.
    LogPrinter(std::ostream& out, PrinterOptions options);
    // Prints what was handed over, then ends the thread.
    ~LogPrinter();
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;

    // Counts a final line and hands it over to be printed (with --quiet only a problem or a
    // caution is). A line of a megabyte or more is printed before this returns.
    void Print(const LogLine& line);
    // Waits until every line handed over is written and flushed.
    void Flush();

    // Counted as the lines are handed over.
    const RunTotals& counts() const { return counts_; }
    // Whether a write failed: then the run is to end after the document in hand.
    bool outputFailed() const { return failed_.load(std::memory_order_acquire); }
    // After Flush: whether the failure was a reader that went away (a closed pipe), else the
    // system's error of the write that failed.
    bool readerGone() const { return readerGone_; }
    int writeError() const { return writeError_; }

private:
    // Lines handed over and not yet printed, and the units of their texts.
    struct Batch {
        std::vector<LogLine> lines;
        size_t units = 0;
    };

    // Whether a batch is long enough to be printed at once.
    static bool Full(const Batch& batch);
    void Run();
    // The batch's lines as they are printed, written out piece by piece.
    void PrintBatch(const Batch& batch);
    void AppendShown(const LogText& text);
    void AppendJsonField(const LogText& text);
    // Writes what `text_` holds once it has grown (or, with force, whatever it holds).
    void Emit(bool force);

    std::ostream& out_;
    const PrinterOptions options_;
    RunTotals counts_;
    std::atomic<bool> failed_ = false;
    bool readerGone_ = false;
    int writeError_ = 0;
    std::string text_; // the printer thread's output not yet written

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
