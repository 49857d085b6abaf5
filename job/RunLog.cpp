#include "job/RunLog.h"

#include "job/Messages.h"

namespace tarvelo {

void RunLogModel::Add(const LogText& s)
{
    // One line whatever the text holds: a CR LF pair in a folder name or a decoded link must not
    // end the line and start one that reads like another document's.
    lines_.append(Line{s, LogLevel::Info, {}});
    if (listener_.linesAdded)
        listener_.linesAdded(lineCount() - 1, 1);
}

void RunLogModel::Clear()
{
    lines_.clear();
    if (listener_.cleared)
        listener_.cleared();
}

void RunLog::AddCaution(const LogText& finding, const LogFacts& facts)
{
    Add(messages::Caution(finding));
    DescribeLastLine(facts);
    MarkLastLine(LogLevel::Caution);
}

void RunLogModel::MarkLastLine(LogLevel level)
{
    if (lines_.isEmpty())
        return;
    lines_.last().level = level;
    if (listener_.lineMarked)
        listener_.lineMarked(lineCount() - 1);
}

void RunLogModel::DescribeLastLine(const LogFacts& facts)
{
    if (!lines_.isEmpty())
        lines_.last().facts = facts;
}

QString RunLogModel::reason(int index) const
{
    if (index < 0 || index >= lines_.size())
        return QString();
    const LogFacts& facts = lines_.at(index).facts;
    return messages::ProblemDetail(facts);
}

void RunLogStream::Add(const LogText& s)
{
    Finish();
    last_.text = s;
    lastHandedOn_ = false;
}

void RunLogStream::MarkLastLine(LogLevel level)
{
    if (lastHandedOn_)
        return;
    last_.level = level;
    Finish();
}

void RunLogStream::DescribeLastLine(const LogFacts& facts)
{
    if (!lastHandedOn_)
        last_.facts = facts;
}

void RunLogStream::Finish()
{
    if (lastHandedOn_)
        return;
    lastHandedOn_ = true;
    lineFinal_(last_);
    last_ = LogLine(); // nothing can change it any more: its texts need not be kept
}

} // namespace tarvelo
