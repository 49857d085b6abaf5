#include "cli/LogPrinter.h"

#include "cli/JsonText.h"
#include "cli/OutputFailure.h"
#include "job/ShownText.h"

#include <algorithm>
#include <chrono>

namespace tarvelo {

namespace {

// A batch this long is printed at once; a shorter one within kPrintWithin.
constexpr size_t kBatchLines = 256;
constexpr size_t kBatchUnits = 64 * 1024;
constexpr std::chrono::milliseconds kPrintWithin{50};
// Lines and units a batch may hold before the job's thread waits for the printer (an output
// slower than the job, such as a terminal, then holds the job back instead of filling the memory).
constexpr size_t kMaxBatchLines = 16 * 1024;
constexpr size_t kMaxBatchUnits = 1024 * 1024;
// A text is turned into output this many units at a time, and the output is written once it has
// grown this long: a line of many megabytes then needs no second copy of its size.
constexpr qsizetype kPieceUnits = 16 * 1024;
constexpr size_t kWriteAt = 64 * 1024;

size_t Units(const LogLine& line)
{
    return size_t(line.text.size() + line.facts.document.size() + line.facts.link.size()
                  + line.facts.target.size() + line.facts.location.size() + line.facts.fragment.size());
}

// The text in pieces of at most kPieceUnits, none ending between the halves of a surrogate pair.
template <typename Body> void ForEachPiece(QStringView text, const Body& body)
{
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = std::min(text.size(), at + kPieceUnits);
        if (end < text.size() && end - at > 1 && text[end - 1].isHighSurrogate())
            --end;
        body(text.sliced(at, end - at));
        at = end;
    }
}

// Problems in red, cautions in yellow (the terminal's nearest to the window's dark orange).
const char* TerminalColour(LogLevel level)
{
    switch (level) {
    case LogLevel::Info:
        break;
    case LogLevel::Caution:
        return "\x1b[33m";
    case LogLevel::Problem:
        return "\x1b[31m";
    }
    return nullptr;
}

void AppendUtf8(std::string& out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), size_t(utf8.size()));
}

} // namespace

LogPrinter::LogPrinter(std::ostream& out, PrinterOptions options) : out_(out), options_(options)
{
    thread_ = std::thread([this] { Run(); });
}

LogPrinter::~LogPrinter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    handed_.notify_one();
    thread_.join();
}

void LogPrinter::Flush()
{
    std::unique_lock lock(mutex_);
    flushWanted_ = true;
    handed_.notify_one();
    printed_.wait(lock, [this] { return inbox_.lines.empty() && !printing_; });
    flushWanted_ = false;
}

void LogPrinter::Print(const LogLine& line)
{
    counts_.Count(line);
    if (options_.quiet && line.level == LogLevel::Info)
        return;

    const size_t units = Units(line);
    bool full = false;
    {
        std::unique_lock lock(mutex_);
        const auto roomLeft
            = [this] { return inbox_.units < kMaxBatchUnits && inbox_.lines.size() < kMaxBatchLines; };
        if (!roomLeft()) {
            handed_.notify_one();
            printed_.wait(lock, roomLeft);
        }
        inbox_.lines.push_back(line);
        inbox_.units += units;
        full = Full(inbox_);
    }
    // Woken only for a full batch: a wake for every line would cost the job more than printing.
    if (full)
        handed_.notify_one();
    // A line longer than a batch may hold (a link of many megabytes) is printed before the job
    // goes on, so that its texts are let go before the job's next steps take memory of their own.
    if (units >= kMaxBatchUnits)
        Flush();
}

bool LogPrinter::Full(const Batch& batch)
{
    return batch.lines.size() >= kBatchLines || batch.units >= kBatchUnits;
}

void LogPrinter::Run()
{
    Batch batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        handed_.wait_for(lock, kPrintWithin, [this] {
            return stopping_ || (!inbox_.lines.empty() && (flushWanted_ || Full(inbox_)));
        });
        if (inbox_.lines.empty()) {
            if (stopping_)
                return;
            continue;
        }
        std::swap(batch, inbox_); // the inbox keeps the room of the batch printed before
        printing_ = true;
        lock.unlock();

        PrintBatch(batch);
        batch.lines.clear(); // the texts go here, on the printer's thread
        batch.units = 0;

        lock.lock();
        printing_ = false;
        printed_.notify_all();
    }
}

void LogPrinter::Emit(bool force)
{
    if (!force && text_.size() < kWriteAt)
        return;
    if (!failed_.load(std::memory_order_relaxed)) {
        ClearOutputFailure();
        if (!text_.empty())
            out_.write(text_.data(), std::streamsize(text_.size()));
        if (force && !out_.fail())
            out_.flush();
        if (out_.fail()) {
            const OutputFailure failure = LastOutputFailure();
            readerGone_ = failure.readerGone;
            writeError_ = failure.systemError;
            failed_.store(true, std::memory_order_release);
        }
    }
    text_.clear();
}

// People read the plain lines: a control character in a name or link is shown as its stand-in.
void LogPrinter::AppendShown(const LogText& text)
{
    text.ForEachPiece([this](QStringView textPiece) {
        ForEachPiece(textPiece, [this](QStringView piece) {
            if (std::none_of(piece.begin(), piece.end(),
                             [](QChar c) { return IsHiddenControl(c.unicode()); }))
                AppendUtf8(text_, piece);
            else
                AppendUtf8(text_, ShownText(piece));
            Emit(false);
        });
    });
}

void LogPrinter::AppendJsonField(const LogText& text)
{
    text_ += '"';
    text.ForEachPiece([this](QStringView textPiece) {
        ForEachPiece(textPiece, [this](QStringView piece) {
            AppendJsonUnits(text_, piece);
            Emit(false);
        });
    });
    text_ += '"';
}

void LogPrinter::PrintBatch(const Batch& batch)
{
    for (const LogLine& line : batch.lines) {
        const LogFacts& facts = line.facts;
        if (!options_.json) {
            const char* colour = options_.colour ? TerminalColour(line.level) : nullptr;
            if (colour)
                text_ += colour;
            AppendShown(line.text);
            if (colour)
                text_ += "\x1b[0m";
            text_ += '\n';
            Emit(false);
            continue;
        }
        // "text", "error" and "level" always, then what the line is about where it applies. The
        // texts are the true ones, escaped: "document" and "link" name the real file.
        text_ += "{\"text\": ";
        AppendJsonField(line.text);
        text_ += line.problem() ? ", \"error\": true" : ", \"error\": false";
        text_ += ", \"level\": \"";
        text_ += LogLevelName(line.level);
        text_ += '"';
        text_ += ", \"kind\": \"";
        text_ += LogKindName(facts.kind);
        text_ += '"';
        const auto field = [this](const char* name, const LogText& value) {
            if (value.isEmpty())
                return;
            text_ += ", \"";
            text_ += name;
            text_ += "\": ";
            AppendJsonField(value);
        };
        field("document", facts.document);
        field("link", facts.link);
        field("fixed_link", facts.fixedLink);
        field("target", facts.target);
        if (facts.reason != BrokenReason::None) {
            text_ += ", \"reason\": \"";
            text_ += BrokenReasonName(facts.reason);
            text_ += '"';
        }
        if (facts.httpStatus > 0)
            text_ += ", \"status\": " + std::to_string(facts.httpStatus);
        field("location", facts.location);
        field("fragment", facts.fragment);
        if (facts.count > 0)
            text_ += ", \"count\": " + std::to_string(facts.count);
        text_ += "}\n";
        Emit(false);
    }
    Emit(true);
}

} // namespace tarvelo
