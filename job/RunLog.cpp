#include "job/RunLog.h"

#include "job/Messages.h"
#include "text/ByteSearch.h"

#include <QStringList>

namespace tarvelo {

void RunLogModel::Add(const QString& s)
{
    // Only a CR LF pair ends a line inside an appended text.
    const int first = lineCount();
    if (FindUnits(u"\r\n", s) < 0) {
        lines_.append(Line{s, false, {}});
        if (listener_.linesAdded)
            listener_.linesAdded(first, 1);
        return;
    }
    const QStringList parts = s.split(QStringLiteral("\r\n"));
    for (const QString& part : parts)
        lines_.append(Line{part, false, {}});
    if (listener_.linesAdded)
        listener_.linesAdded(first, int(parts.size()));
}

void RunLogModel::Clear()
{
    lines_.clear();
    if (listener_.cleared)
        listener_.cleared();
}

void RunLogModel::MarkLastLineAsError()
{
    if (lines_.isEmpty())
        return;
    lines_.last().error = true;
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

} // namespace tarvelo
