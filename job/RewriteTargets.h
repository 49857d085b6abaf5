#pragma once
// Where the read loops send the lines the rules give: the bytes of the rewritten document (as
// text encoded line by line, or as bytes gathered for the staged replacement), or nowhere when
// checking only. Every target hands the kept and re-pointed lines to the link check.

#include "files/AtomicFile.h"
#include "files/DocumentEncoding.h"
#include "job/DocumentChecks.h"
#include "job/LineRewriter.h"
#include "text/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <optional>

namespace tarvelo {

inline constexpr QByteArrayView kCrLf = "\r\n";

// Two texts that share their data are equal without comparing them (a setting read again and
// again, the same rule tag); otherwise compared as usual.
inline bool SameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Output lines for the plain loop: each encoded as it comes, and a line kept as it was read
// written as the bytes it was read from (the same choice the byte loop makes).
class PlainTarget : public LineRewriteTarget {
public:
    PlainTarget(DocumentChecks& checks, DocumentEncoding encoding) : checks_(checks), encoding_(encoding)
    {
        // The mark stays even on an empty document, so that one holding only the mark keeps it.
        if (encoding_ == DocumentEncoding::Utf8Bom)
            out.append("\xEF\xBB\xBF");
    }

    // The line being handled: its bytes when it may be kept as them (null otherwise), and its
    // number as read.
    void SetCurrent(QByteArrayView keptBytes, int number)
    {
        current_ = keptBytes;
        number_ = number;
    }
    void AddLine(const QString& line) override
    {
        const qsizetype start = out.size();
        if (IsUtf8(encoding_))
            out.append(line.toUtf8());
        else
            AppendTextAsAnsi(out, line);
        Written(start);
    }
    void KeepLine(const QString& line) override
    {
        if (current_.data() == nullptr) {
            AddLine(line);
            return;
        }
        const qsizetype start = out.size();
        out.append(current_);
        Written(start);
    }
    void CheckLink(const QString& line) override { checks_.OnLine(line); }
    std::optional<LinkFix> FixLink(const QString& line) override { return checks_.Edit(line); }
    void KeepFixedLine(const LinkFix& fix) override
    {
        const std::optional<QByteArray> bytes
            = current_.data() ? FixedLineBytes(current_, fix, encoding_) : std::nullopt;
        if (!bytes) {
            AddLine(fix.line);
            return;
        }
        const qsizetype start = out.size();
        out.append(*bytes);
        Written(start);
    }
    void CheckFixedLink(const LinkFix& fix) override { checks_.OnEditedLine(fix); }

    QByteArray out;

private:
    // The line from start on was written: its line end follows, and the markup reader reads it.
    void Written(qsizetype start)
    {
        if (checks_.ReadsMarkup())
            checks_.MarkupLine(QByteArrayView(out).sliced(start), number_);
        out.append(kCrLf);
    }

    int number_ = 0;
    DocumentChecks& checks_;
    DocumentEncoding encoding_;
    QByteArrayView current_;
};

// The bytes a kept line is written back as: the line as read, less its line end, when it can
// stand for its text (no CR inside, which the text drops); null otherwise. A line holds its
// original bytes even where they are one of two codes of the same character (the NEC-selected
// IBM codes), so that a line no rule changes comes back byte for byte.
QByteArrayView KeptBytes(QByteArrayView raw);

// Output lines as the bytes that will be written, gathered in a buffer and handed to the
// document's replacement a piece at a time. A line kept as it was read is copied from its bytes
// when they decode exactly (its text would encode back to the same bytes), which spares the
// encoding.
class ByteTarget : public LineRewriteTarget {
public:
    // discard: once it is set, nothing more goes to the replacement (it will not be committed).
    ByteTarget(DocumentChecks& checks, StagedReplacement& out, const bool& discard)
        : checks_(checks)
        , out_(out)
        , discard_(discard)
        , buffer_(out.SpareBuffer(kBufferSize))
        , data_(buffer_.data())
    {
    }

    // The bytes of the line being handled when a kept line may be written as them, else empty
    // and not kept; and its number as read.
    void SetCurrent(QByteArrayView keptBytes, bool keep, int number)
    {
        current_ = keptBytes;
        currentExact_ = keep;
        number_ = number;
    }

    void AddLine(const QString& line) override
    {
        encoded_.resize(0);
        AppendTextAsAnsi(encoded_, line);
        AddBytes(encoded_);
    }
    void AddRuleTag(const QString& tag) override
    {
        // The rule tag comes again and again as the same shared text: encoded once.
        if (!SameText(tag, encodedTag_)) {
            encodedTagBytes_.resize(0);
            AppendTextAsAnsi(encodedTagBytes_, tag);
            encodedTag_ = tag;
        }
        AddBytes(encodedTagBytes_);
    }
    void KeepLine(const QString& line) override
    {
        if (currentExact_)
            AddBytes(current_);
        else
            AddLine(line);
    }
    void CheckLink(const QString& line) override { checks_.OnLine(line); }
    std::optional<LinkFix> FixLink(const QString& line) override { return checks_.Edit(line); }
    void KeepFixedLine(const LinkFix& fix) override
    {
        const std::optional<QByteArray> bytes
            = currentExact_ ? FixedLineBytes(current_, fix, DocumentEncoding::Ansi) : std::nullopt;
        if (bytes)
            AddBytes(*bytes);
        else
            AddLine(fix.line);
    }
    void CheckFixedLink(const LinkFix& fix) override { checks_.OnEditedLine(fix); }

    // A line given as its bytes, followed by CR LF; the markup reader reads it.
    void AddBytes(QByteArrayView line)
    {
        if (checks_.ReadsMarkup())
            checks_.MarkupLine(line, number_);
        const qsizetype n = line.size();
        if (!MakeRoom(n + 2)) {
            if (!discard_) {
                out_.Append(line);
                out_.Append(kCrLf);
            }
            return;
        }
        if (n > 0) // an empty line may have no data at all
            std::memcpy(data_ + used_, line.data(), size_t(n));
        data_[used_ + n] = '\r';
        data_[used_ + n + 1] = '\n';
        used_ += n + 2;
    }

    // Bytes written as they are, line ends included.
    void AddRawBytes(QByteArrayView bytes)
    {
        const qsizetype n = bytes.size();
        if (!MakeRoom(n)) {
            if (!discard_)
                out_.Append(bytes);
            return;
        }
        if (n > 0)
            std::memcpy(data_ + used_, bytes.data(), size_t(n));
        used_ += n;
    }

    // Room for n more bytes in the buffer, flushing it first when they do not fit; false when
    // they are more than any buffer holds (they then go to the replacement as they are).
    bool MakeRoom(qsizetype n)
    {
        if (used_ + n <= kBufferSize)
            return true;
        Flush();
        return n <= kBufferSize;
    }

    // The buffer goes to the replacement as it is, and a spare one takes its place.
    void Flush()
    {
        if (used_ == 0)
            return;
        if (discard_) {
            used_ = 0;
            return;
        }
        buffer_.truncate(used_);
        out_.AppendBuffer(std::move(buffer_));
        buffer_ = out_.SpareBuffer(kBufferSize);
        data_ = buffer_.data();
        used_ = 0;
    }

private:
    static constexpr qsizetype kBufferSize = 256 * 1024;

    DocumentChecks& checks_;
    StagedReplacement& out_;
    const bool& discard_;
    QByteArray buffer_; // kBufferSize bytes, the first used_ of them filled
    char* data_;        // buffer_'s bytes
    qsizetype used_ = 0;
    QByteArray encoded_;         // the last line added, encoded
    QByteArray encodedTagBytes_; // the rule tag encodedTag_, encoded
    QString encodedTag_;
    QByteArrayView current_;
    bool currentExact_ = false;
    int number_ = 0;
};

// Checking only: the rules still decide which lines are kept and link-checked, but their output
// goes nowhere and nothing is written beside the document or over it.
class DiscardTarget : public LineRewriteTarget {
public:
    DiscardTarget(DocumentChecks& checks, DocumentEncoding encoding) : checks_(checks), encoding_(encoding) {}
    // As PlainTarget::SetCurrent: the markup reader still reads each line as it would be written.
    void SetCurrent(QByteArrayView keptBytes, int number)
    {
        current_ = keptBytes;
        number_ = number;
    }
    void AddLine(const QString& line) override
    {
        if (!checks_.ReadsMarkup())
            return;
        encoded_ = IsUtf8(encoding_) ? line.toUtf8() : TextToAnsi(line);
        checks_.MarkupLine(encoded_, number_);
    }
    void KeepLine(const QString& line) override
    {
        if (current_.data() == nullptr)
            AddLine(line);
        else if (checks_.ReadsMarkup())
            checks_.MarkupLine(current_, number_);
    }
    void CheckLink(const QString& line) override { checks_.OnLine(line); }

private:
    DocumentChecks& checks_;
    DocumentEncoding encoding_;
    QByteArrayView current_;
    int number_ = 0;
    QByteArray encoded_;
};

} // namespace tarvelo
