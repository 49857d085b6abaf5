#pragma once
// The run log: one line per event, each with its level (LogFacts.h): problems are marked red,
// cautions marked as such, every other line is information. The window's pane holds a
// RunLogModel, which a view listens to; the headless command streams its lines through a
// RunLogStream.
//
// A line is the text as it was given, whatever a name or link in it holds (a CR LF pair, a lone
// CR or LF, any control character): it stays one line, and readers that show it to people show
// such characters as stand-ins (ShownText). A line about a link keeps the link as a piece of its
// own (LogText), shared with the link's other uses.

#include "job/LogFacts.h"

#include <QList>
#include <QString>
#include <functional>

namespace tarvelo {

class RunLog {
public:
    virtual ~RunLog() = default;
    // Adds s as the new last line, whatever it holds, as information. Never fails.
    virtual void Add(const LogText& s) = 0;
    // Gives the last line (and its line break) a level of its own: a problem or a caution.
    virtual void MarkLastLine(LogLevel level) = 0;
    void MarkLastLineAsError() { MarkLastLine(LogLevel::Problem); }

    // Records what the last line is about (its kind, document, link, ...). A log that shows only
    // text may ignore it.
    virtual void DescribeLastLine(const LogFacts& facts) { (void)facts; }

    // Adds s as Add does and marks its last line as an error: a problem, shown in red.
    void AddError(const LogText& s)
    {
        Add(s);
        MarkLastLineAsError();
    }
    // The same two with what the line is about.
    void Add(const LogText& s, const LogFacts& facts)
    {
        Add(s);
        DescribeLastLine(facts);
    }
    // Described before it is marked: a mark may be what makes the line final to a reader.
    void AddError(const LogText& s, const LogFacts& facts)
    {
        Add(s);
        DescribeLastLine(facts);
        MarkLastLineAsError();
    }
    // A caution: the finding after 「注意：」 (messages::Caution), described and marked as one.
    void AddCaution(const LogText& finding, const LogFacts& facts);
};

struct LogLine {
    LogText text; // the whole of it: text.toString()
    LogLevel level = LogLevel::Info;
    LogFacts facts;

    bool problem() const { return level == LogLevel::Problem; }
};

class RunLogModel : public RunLog {
public:
    using Line = LogLine;

    // Told of every change, so that a view can follow: lines [first, first + count) were added,
    // or line index was marked (given a level).
    struct Listener {
        std::function<void(int first, int count)> linesAdded;
        std::function<void(int index)> lineMarked;
        std::function<void()> cleared;
    };

    RunLogModel() = default;
    explicit RunLogModel(const LogText& initialLine) { lines_.append(Line{initialLine, LogLevel::Info, {}}); }

    void Add(const LogText& s) override;
    using RunLog::Add;
    void MarkLastLine(LogLevel level) override;
    void DescribeLastLine(const LogFacts& facts) override;

    // Removes every line (the window's "clear the log"); never called while a job runs.
    void Clear();

    const QList<Line>& lines() const { return lines_; }
    // Why a broken-link line is broken, in words for the user ("HTTP 404 が返されました", ...), from
    // the same reason the command reports; for a malformed link the link as written; else empty.
    // What the window's tool tip on a problem or caution line says.
    QString reason(int index) const;
    int lineCount() const { return int(lines_.size()); }
    void setListener(Listener listener) { listener_ = std::move(listener); }

private:
    QList<Line> lines_;
    Listener listener_;
};

// A run log that keeps only its last line, the one a mark or a description can still change, and
// hands each line on once it is final: when the next line comes, when it is marked (a mark is
// the last thing that happens to a line), or on Finish. Its memory is that of one line.
class RunLogStream : public RunLog {
public:
    explicit RunLogStream(std::function<void(const LogLine&)> lineFinal) : lineFinal_(std::move(lineFinal)) {}

    void Add(const LogText& s) override;
    using RunLog::Add;
    void MarkLastLine(LogLevel level) override;
    void DescribeLastLine(const LogFacts& facts) override;
    // Hands on the last line, if it is not yet.
    void Finish();

private:
    std::function<void(const LogLine&)> lineFinal_;
    LogLine last_;
    bool lastHandedOn_ = true; // nothing to hand on before the first line
};

} // namespace tarvelo
