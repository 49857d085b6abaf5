/*
 * Builds, joins and compares a text held as two shared pieces, copying characters only where one
 * whole string is needed.
 */
#include "job/LogText.h"

namespace tarvelo {

LogText::LogText(QString first, QString second) : first_(std::move(first)), second_(std::move(second))
{
    if (!first_.isEmpty() && first_.back().isHighSurrogate() && !second_.isEmpty()
        && second_.front().isLowSurrogate()) {
        first_ += second_;
        second_.clear();
    }
}

QString LogText::toString() const
{
    if (second_.isEmpty())
        return first_;
    if (first_.isEmpty())
        return second_;
    QString whole;
    whole.reserve(size());
    return whole.append(first_).append(second_);
}

bool operator==(const LogText& a, QStringView b)
{
    // The size test comes first: it keeps first() and sliced() within b, and the pieces are
    // compared without joining them.
    return a.size() == b.size() && QStringView(a.first_) == b.first(a.first_.size())
        && QStringView(a.second_) == b.sliced(a.first_.size());
}

} // namespace tarvelo
