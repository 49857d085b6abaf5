#include "cli/LogPrinter.h"

#include "cli/JsonText.h"

#include <chrono>

namespace tarvelo {

namespace {

// A batch this long is printed at once; a shorter one within kPrintWithin.
constexpr size_t kBatchLines = 256;
constexpr size_t kBatchUnits = 64 * 1024;
constexpr std::chrono::milliseconds kPrintWithin{50};
// Units a batch may hold before the job's thread waits for the printer (an output slower than
// the job, such as a terminal, then holds the job back instead of filling the memory).
constexpr size_t kMaxBatchUnits = 1024 * 1024;

// Control characters would break the one-line-per-line output or reach the terminal as
// commands; a plain line shows them as the replacement character instead.
QString PrintableLine(QStringView text)
{
    QString printable = text.toString();
    for (QChar& c : printable) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0x7f && u <= 0x9f))
            c = QChar(0xfffd);
    }
    return printable;
}

} // namespace

LogPrinter::LogPrinter(const RunLogModel& log, std::ostream& out, PrinterOptions options)
    : log_(log)
    , out_(out)
    , options_(options)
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

void LogPrinter::PrintUpTo(int end)
{
    if (handedOver_ >= end)
        return;
    bool full = false;
    {
        std::unique_lock lock(mutex_);
        if (inbox_.units.size() >= kMaxBatchUnits) {
            handed_.notify_one();
            printed_.wait(lock, [this] { return inbox_.units.size() < kMaxBatchUnits; });
        }
        for (; handedOver_ < end; ++handedOver_) {
            const RunLogModel::Line& line = log_.lines()[handedOver_];
            Count(line);
            if (!options_.quiet || line.error)
                Append(inbox_, line);
        }
        full = Full(inbox_);
    }
    // Woken only for a full batch: a wake for every line would cost the job more than printing.
    if (full)
        handed_.notify_one();
}

bool LogPrinter::Full(const Batch& batch)
{
    return batch.lines.size() >= kBatchLines || batch.units.size() >= kBatchUnits;
}

void LogPrinter::Count(const RunLogModel::Line& line)
{
    if (line.error)
        ++counts_.problems;
    if (line.facts.kind == LogKind::Done)
        ++counts_.documentsDone;
    else if (line.facts.kind == LogKind::Refused)
        ++counts_.documentsRefused;
}

void LogPrinter::Append(Batch& batch, const RunLogModel::Line& line)
{
    const LogFacts& facts = line.facts;
    const auto add = [&batch](const QString& text) {
        batch.units.append(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
        return batch.units.size();
    };
    LineEntry entry;
    entry.error = line.error;
    entry.kind = facts.kind;
    entry.reason = facts.reason;
    entry.httpStatus = facts.httpStatus;
    entry.textEnd = add(line.text);
    entry.documentEnd = add(facts.document);
    entry.linkEnd = add(facts.link);
    entry.targetEnd = add(facts.target);
    batch.lines.push_back(entry);
}

void LogPrinter::Run()
{
    Batch batch;
    // One buffer for every batch printed: a run prints tens of thousands of lines.
    std::string text;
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

        text.clear();
        Format(batch, text);
        out_ << text;
        out_.flush();
        if (out_.fail())
            outputLost_.store(true, std::memory_order_relaxed);
        batch.lines.clear();
        batch.units.clear();

        lock.lock();
        printing_ = false;
        printed_.notify_all();
    }
}

void LogPrinter::Format(const Batch& batch, std::string& text) const
{
    size_t at = 0;
    const auto next = [&batch, &at](size_t end) {
        const QStringView view(batch.units.data() + at, qsizetype(end - at));
        at = end;
        return view;
    };
    for (const LineEntry& line : batch.lines) {
        const QStringView lineText = next(line.textEnd);
        const QStringView document = next(line.documentEnd);
        const QStringView link = next(line.linkEnd);
        const QStringView target = next(line.targetEnd);
        if (!options_.json) {
            if (line.error && options_.colour)
                text += "\x1b[31m" + PrintableLine(lineText).toStdString() + "\x1b[0m";
            else
                text += PrintableLine(lineText).toStdString();
            text += '\n';
            continue;
        }
        // "text" and "error" always, then what the line is about where it applies.
        text += "{\"text\": ";
        AppendJsonString(text, lineText);
        text += line.error ? ", \"error\": true" : ", \"error\": false";
        text += ", \"kind\": \"";
        text += LogKindName(line.kind);
        text += '"';
        const auto field = [&text](const char* name, QStringView value) {
            if (value.isEmpty())
                return;
            text += ", \"";
            text += name;
            text += "\": ";
            AppendJsonString(text, value);
        };
        field("document", document);
        field("link", link);
        field("target", target);
        if (line.reason != BrokenReason::None) {
            text += ", \"reason\": \"";
            text += BrokenReasonName(line.reason);
            text += '"';
        }
        if (line.httpStatus > 0)
            text += ", \"status\": " + std::to_string(line.httpStatus);
        text += "}\n";
    }
}

} // namespace tarvelo
