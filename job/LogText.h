#pragma once
// The text of a log line, or of a fact about it, as the pieces it was made of: a fixed wording
// and a link or a path that may be as long as the document's line it came from. The pieces share
// the texts they were made from, so a line about a link of many megabytes holds no copy of it;
// the whole text is put together only where one is asked for (toString), and the command writes
// the pieces out one after the other.

#include <QString>
#include <QStringView>

namespace tarvelo {

class LogText {
public:
    LogText() = default;
    // Most texts are one piece.
    LogText(QString text) : first_(std::move(text)) {}
    // first followed by second. Two pieces that would part a surrogate pair are joined at once, so
    // that each piece holds whole characters.
    LogText(QString first, QString second);

    // prefix followed by this text, the second piece still shared.
    LogText WithPrefix(const QString& prefix) const { return LogText(prefix + first_, second_); }

    // The whole text.
    QString toString() const;
    qsizetype size() const { return first_.size() + second_.size(); }
    bool isEmpty() const { return size() == 0; }

    // Calls body with each piece that holds text, in order.
    template <typename Body> void ForEachPiece(const Body& body) const
    {
        if (!first_.isEmpty())
            body(QStringView(first_));
        if (!second_.isEmpty())
            body(QStringView(second_));
    }

    friend bool operator==(const LogText& a, QStringView b);

private:
    QString first_;
    QString second_;
};

} // namespace tarvelo
