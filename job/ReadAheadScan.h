#pragma once
// How the byte loop finds, ahead of its lines, the texts that make the rules or the link check act
// on a line and how far the bytes decode exactly.

#include "job/LineRewriter.h"
#include "text/AnsiExactCodes.h"
#include "text/ByteSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <functional>
#include <vector>

namespace tarvelo {

// The texts the byte loop looks for in every line, apart from the search setting, which can
// change while the document is read.
constexpr QByteArrayView kCellSpacingBytes = TriggerText::Bytes(TriggerText::kCellSpacing);
constexpr QByteArrayView kTempFolderBytes = TriggerText::Bytes(TriggerText::kTempFolder);

// Where a text stands in a buffer, in order, with the next one to look at for a line further on.
class Occurrences {
public:
    void Find(QByteArrayView text, QByteArrayView bytes)
    {
        starts_.clear();
        next_ = 0;
        if (text.size() == 1) {
            FindEveryByte(text.front(), bytes, starts_);
            return;
        }
        for (qsizetype from = 0;;) {
            const qsizetype at = FindBytes(text, bytes.sliced(from));
            if (at < 0)
                break;
            starts_.push_back(bytes.data() + from + at);
            from += at + 1;
        }
    }
    // The first occurrence at or after p, or end when there is none; p never moves back.
    const char* NextAt(const char* p, const char* end)
    {
        while (next_ < starts_.size() && std::less<>()(starts_[next_], p))
            ++next_;
        return next_ < starts_.size() ? starts_[next_] : end;
    }

private:
    std::vector<const char*> starts_;
    size_t next_ = 0;
};

// What the reader's thread finds in one of its buffers before the lines of that buffer are
// handled (see DocumentLineReader::SetBufferAnalysis): the fixed texts and how far the bytes are
// exact. The same answers the line-by-line searches would give, found beside the loop.
struct BufferFacts {
    quint64 fill = 0;                // the read of the buffer that this describes
    const char* from = nullptr;      // the buffer's first line start after its first LF
    const char* exactEnd = nullptr;  // where ExactLinesPrefix from `from` stops
    std::vector<Occurrences> checks; // of each check's trigger (DocumentChecks::LineTriggers)
    Occurrences cellSpacing, tempFolder;
    Occurrences lineEnds; // every LF
    // The search setting as it stood when the buffer was read, and where it stands; of use only
    // while the setting still has these bytes.
    QByteArray searchBytes;
    Occurrences search;

    void Analyse(const AnsiExactCodes& codes, const std::vector<QByteArrayView>& checkTriggers,
                 quint64 readNumber, QByteArrayView bytes, QByteArray searchNow)
    {
        searchBytes = std::move(searchNow);
        if (!searchBytes.isEmpty())
            search.Find(searchBytes, bytes);
        fill = readNumber;
        const char* const end = bytes.data() + bytes.size();
        const char* lf = FindByte(bytes.data(), end, '\n');
        from = lf ? lf + 1 : end;
        exactEnd = from + codes.ExactLinesPrefix(QByteArrayView(from, end));
        checks.resize(checkTriggers.size());
        for (size_t i = 0; i < checkTriggers.size(); ++i)
            checks[i].Find(checkTriggers[i], bytes);
        cellSpacing.Find(kCellSpacingBytes, bytes);
        tempFolder.Find(kTempFolderBytes, bytes);
        lineEnds.Find("\n", bytes);
    }
};

// The byte loop's tests of a line, made over the reader's buffer: each text that the rules or
// the link check look for is searched once from a line on to its next occurrence among the bytes
// read ahead, and so is the next byte that is not exact, instead of searching every line apart.
// A line that ends before all of them is exact and holds none of the texts. The answers are the
// ones the line's own bytes give, or err toward finding a text (the rules then look at the text).
class ReadAheadScan {
public:
    // checkTriggers: the texts the checks look for in a line (DocumentChecks::LineTriggers).
    ReadAheadScan(const AnsiExactCodes& codes, const std::vector<QByteArrayView>& checkTriggers)
        : codes_(codes)
        , checkTriggers_(checkTriggers)
        , checkMarks_(checkTriggers.size(), nullptr)
    {
    }

    // Starts on a line: the first lineSize bytes of ahead (see DocumentLineReader::LineAndReadAhead).
    // facts: what is known of the buffer the line stands in, or null.
    void Begin(QByteArrayView ahead, qsizetype lineSize, BufferFacts* facts)
    {
        // Marks found in an earlier buffer mean nothing in this one: a line that does not start
        // where the last one ended (after its LF) starts everything over. The buffer is filled
        // again only after a line that ended at its very end (the next starts at its start) or
        // one that ran over it (Forget).
        if (ahead.data() != expected_) {
            search_ = cellSpacing_ = tempFolder_ = exactEnd_ = nullptr;
            std::fill(checkMarks_.begin(), checkMarks_.end(), nullptr);
            facts_ = facts;
            knownSearch_ = KnownSearch();
        }
        ahead_ = ahead;
        lineEnd_ = ahead.data() + lineSize;
        expected_ = lineEnd_ + 1;
    }

    // After a line that was not in the buffer: nothing found before holds any more.
    void Forget()
    {
        expected_ = nullptr;
        facts_ = nullptr;
        knownSearch_ = nullptr;
    }

    // Whether the line's first bodySize bytes (the line less a CR before its LF) are exact.
    bool IsExact(qsizetype bodySize)
    {
        if (Before(exactEnd_, ahead_.data()))
            exactEnd_ = ExactEndFrom(ahead_.data());
        return !Before(exactEnd_, ahead_.data() + bodySize);
    }

    // The search setting in the code page; searched anew from the next line on.
    void SetSearch(QByteArrayView searchBytes)
    {
        searchBytes_ = searchBytes;
        search_ = nullptr;
        knownSearch_ = KnownSearch();
    }

    // The triggers of an exact line outside tag-skip mode.
    LineRewriter::Triggers Find()
    {
        LineRewriter::Triggers found;
        found.check = HoldsCheckTrigger();
        found.search = InLine(search_, searchBytes_, knownSearch_);
        found.cellSpacing = InLine(cellSpacing_, kCellSpacingBytes, Known(&BufferFacts::cellSpacing));
        found.tempFolder = InLine(tempFolder_, kTempFolderBytes, Known(&BufferFacts::tempFolder));
        found.tagEnd = false;
        return found;
    }

    // The checks' triggers alone, for a line in tag-skip mode.
    bool HoldsCheckTrigger()
    {
        bool found = false;
        for (size_t i = 0; i < checkTriggers_.size(); ++i) // each one, so that each mark moves on
            found = InLine(checkMarks_[i], checkTriggers_[i], facts_ ? &facts_->checks[i] : nullptr) || found;
        return found;
    }

    // Looks ahead from next, the start of the line after the current one in this buffer: what Find
    // and IsExact would look for at that line, for quietEnd and exactEnd.
    void StartAt(const char* next)
    {
        ahead_ = QByteArrayView(next, bufferEnd());
        lineEnd_ = next;
        IsExact(0);
        Find();
        expected_ = next;
    }

    // After StartAt: how far the lines from there on are known to hold none of the texts, and to be
    // exact. A line there is such a line when its LF lies at or before quietEnd and its text (less
    // a CR before the LF) ends at or before exactEnd.
    const char* quietEnd() const
    {
        const char* end = std::min({search_, cellSpacing_, tempFolder_}, std::less<>());
        for (const char* mark : checkMarks_)
            end = std::min(end, mark, std::less<>());
        return end;
    }
    const char* exactEnd() const { return exactEnd_; }
    const char* bufferEnd() const { return ahead_.data() + ahead_.size(); }
    // The caller handled the lines up to next itself: the next line starts there, in this buffer.
    void SkippedTo(const char* next) { expected_ = next; }

private:
    static bool Before(const char* a, const char* b) { return std::less<const char*>()(a, b); }

    // Where ExactLinesPrefix stops from the line start p on. A line start from the buffer's
    // facts on, up to where they stop, stops there as well: after an LF every scan is at the same
    // code boundary, since no two-byte code ends in LF. Before them (the buffer's first line)
    // only the bytes up to their start are scanned.
    const char* ExactEndFrom(const char* p) const
    {
        if (facts_ && !Before(p, facts_->from)) {
            if (!Before(facts_->exactEnd, p))
                return facts_->exactEnd;
        } else if (facts_) {
            const QByteArrayView upToFacts(p, facts_->from);
            const qsizetype exact = codes_.ExactLinesPrefix(upToFacts);
            return exact == upToFacts.size() ? facts_->exactEnd : p + exact;
        }
        return p + codes_.ExactLinesPrefix(QByteArrayView(p, bufferEnd()));
    }

    // Whether the text stands next (at or after the line's start) before the line's end. An
    // occurrence that starts in the line and runs past its end holds the LF, which no line does.
    // known: where the text stands in the buffer, when that was found ahead.
    bool InLine(const char*& mark, QByteArrayView text, Occurrences* known = nullptr)
    {
        if (Before(mark, ahead_.data())) {
            if (known) {
                mark = known->NextAt(ahead_.data(), bufferEnd());
            } else {
                const qsizetype at = FindBytes(text, ahead_);
                mark = ahead_.data() + (at >= 0 ? at : ahead_.size());
            }
        }
        return Before(mark, lineEnd_);
    }
    Occurrences* Known(Occurrences BufferFacts::*which) const { return facts_ ? &(facts_->*which) : nullptr; }
    // The buffer's occurrences of the search setting, when they were found for the bytes searched now.
    Occurrences* KnownSearch() const
    {
        return facts_ && !searchBytes_.isEmpty() && facts_->searchBytes == searchBytes_ ? &facts_->search
                                                                                        : nullptr;
    }

    const AnsiExactCodes& codes_;
    QByteArrayView ahead_;
    const char* lineEnd_ = nullptr;
    const char* expected_ = nullptr;
    QByteArrayView searchBytes_;
    const std::vector<QByteArrayView>& checkTriggers_;
    std::vector<const char*> checkMarks_;
    const char* search_ = nullptr;
    const char* cellSpacing_ = nullptr;
    const char* tempFolder_ = nullptr;
    const char* exactEnd_ = nullptr;
    BufferFacts* facts_ = nullptr;
    Occurrences* knownSearch_ = nullptr;
};

} // namespace tarvelo
