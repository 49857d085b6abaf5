#include "job/ReadLoop.h"

#include "files/AtomicFile.h"
#include "files/DocumentLineReader.h"
#include "files/LineList.h"
#include "job/BillJob.h"
#include "job/FaultyLineText.h"
#include "job/LineRewriter.h"
#include "job/LinkCheck.h"
#include "job/LinkFix.h"
#include "job/LinkLookAhead.h"
#include "job/Messages.h"
#include "text/AnsiExactCodes.h"
#include "text/ByteSearch.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/UrlDecode.h"
#include "text/Utf16.h"
#include "web/WebLink.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

namespace {

constexpr QByteArrayView kCrLf = "\r\n";

// Two texts that share their data are equal without comparing them (a setting read again and
// again, the same rule tag); otherwise compared as usual.
bool SameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The link check of the document's lines. The look-ahead over the whole document starts just
// before its first web link is checked, so that the probes of all of them run side by side, and a
// document without web links pays nothing for it. When links are fixed, the fix of a line's link
// is found here too: made in a document being rewritten, told of after the check otherwise.
class DocumentLinkChecker {
public:
    DocumentLinkChecker(BillJob& job, const QString& fileName, DocumentEncoding encoding)
        : job_(job)
        , fixer_(job, encoding)
    {
        job_.beforeFirstDocumentWebLink = [&job, &fileName] { PrefetchDocumentWebLinks(job, fileName); };
    }
    ~DocumentLinkChecker() { job_.beforeFirstDocumentWebLink = nullptr; }
    DocumentLinkChecker(const DocumentLinkChecker&) = delete;
    DocumentLinkChecker& operator=(const DocumentLinkChecker&) = delete;

    // The fix to make of the line's link: only while the document is still to be rewritten.
    std::optional<LinkFix> Fix(const QString& line)
    {
        if (!job_.fixLinks || job_.checkOnly || job_.documentFaulty)
            return std::nullopt;
        return fixer_.Find(line);
    }

    void Check(const QString& line)
    {
        CheckAsWritten(line);
        // A fix that is not made (checking only, or a document that will not be written) follows
        // the check's own lines, which stay as they are.
        if (job_.fixLinks && (job_.checkOnly || job_.documentFaulty)) {
            if (const std::optional<LinkFix> fix = fixer_.Find(line))
                Log(messages::LinkFixable(MaskLinkPassword(fix->written), MaskLinkPassword(fix->fixed)),
                    LogKind::LinkFixable, *fix);
        }
    }

    // A line written with its link fixed: the fix is logged in place of the link's finding, and
    // the fixed link is checked as any other.
    void CheckFixed(const LinkFix& fix)
    {
        ++job_.linksFixed;
        Log(messages::LinkFixed(MaskLinkPassword(fix.written), MaskLinkPassword(fix.fixed)),
            LogKind::LinkFixed, fix);
        CheckAsWritten(fix.line);
    }

private:
    void CheckAsWritten(const QString& line)
    {
        if (std::optional<QString> workbook = CheckDocumentLink(line, job_))
            job_.linkedWorkbook = *std::move(workbook);
    }
    void Log(const QString& text, LogKind kind, const LinkFix& fix)
    {
        LogFacts facts;
        facts.kind = kind;
        facts.link = MaskLinkPassword(fix.written);
        facts.fixedLink = MaskLinkPassword(fix.fixed);
        facts.target = fix.target;
        job_.Log(text, facts);
    }

    BillJob& job_;
    LinkFixer fixer_;
};

// Decodes the lines of a read loop. Bytes that are no character are reported once, in the reader's
// own words, at the first line that holds them: the document is then not rewritten, and its lines
// are read on with U+FFFD in their place, for the link check.
class LineDecoder {
public:
    LineDecoder(BillJob& job, DocumentLineReader& reader) : job_(job), reader_(reader) {}

    QString Decode(QByteArrayView raw)
    {
        try {
            return reader_.DecodeRawLine(raw);
        } catch (const EncodingError& e) {
            if (!reported_) {
                reported_ = true;
                job_.LogDocumentFault(e.message(), LogFacts());
            }
            return FaultyLineText(raw, reader_.encoding());
        }
    }

private:
    BillJob& job_;
    DocumentLineReader& reader_;
    bool reported_ = false;
};

// Output lines for the plain loop: each encoded as it comes, and a line kept as it was read
// written as the bytes it was read from (the same choice the byte loop makes).
class PlainTarget : public LineRewriteTarget {
public:
    PlainTarget(DocumentLinkChecker& links, DocumentEncoding encoding) : links_(links), encoding_(encoding)
    {
        // The mark stays even on an empty document, so that one holding only the mark keeps it.
        if (encoding_ == DocumentEncoding::Utf8Bom)
            out.append("\xEF\xBB\xBF");
    }

    void SetCurrent(QByteArrayView keptBytes) { current_ = keptBytes; }
    void AddLine(const QString& line) override
    {
        if (IsUtf8(encoding_))
            out.append(line.toUtf8());
        else
            AppendTextAsAnsi(out, line);
        out.append(kCrLf);
    }
    void KeepLine(const QString& line) override
    {
        if (current_.data() == nullptr) {
            AddLine(line);
            return;
        }
        out.append(current_);
        out.append(kCrLf);
    }
    void CheckLink(const QString& line) override { links_.Check(line); }
    std::optional<LinkFix> FixLink(const QString& line) override { return links_.Fix(line); }
    void KeepFixedLine(const LinkFix& fix) override
    {
        const std::optional<QByteArray> bytes
            = current_.data() ? FixedLineBytes(current_, fix, encoding_) : std::nullopt;
        if (!bytes) {
            AddLine(fix.line);
            return;
        }
        out.append(*bytes);
        out.append(kCrLf);
    }
    void CheckFixedLink(const LinkFix& fix) override { links_.CheckFixed(fix); }

    QByteArray out;

private:
    DocumentLinkChecker& links_;
    DocumentEncoding encoding_;
    QByteArrayView current_;
};

// The bytes a kept line is written back as: the line as read, less its line end, when it can
// stand for its text (no CR inside, which the text drops); null otherwise. A line holds its
// original bytes even where they are one of two codes of the same character (the NEC-selected
// IBM codes), so that a line no rule changes comes back byte for byte.
QByteArrayView KeptBytes(QByteArrayView raw)
{
    QByteArrayView body = raw;
    if (!body.isEmpty() && body.back() == '\r')
        body.chop(1);
    if (body.contains('\r'))
        return {};
    return body.data() ? body : QByteArrayView("", 0);
}

// Output lines as the bytes that will be written, gathered in a buffer and handed to the
// document's replacement a piece at a time. A line kept as it was read is copied from its bytes
// when they decode exactly (its text would encode back to the same bytes), which spares the
// encoding.
class ByteTarget : public LineRewriteTarget {
public:
    // discard: once it is set, nothing more goes to the replacement (it will not be committed).
    ByteTarget(DocumentLinkChecker& links, StagedReplacement& out, const bool& discard)
        : links_(links)
        , out_(out)
        , discard_(discard)
        , buffer_(out.SpareBuffer(kBufferSize))
        , data_(buffer_.data())
    {
    }

    // The bytes of the line being handled when a kept line may be written as them, else empty
    // and not kept.
    void SetCurrent(QByteArrayView keptBytes, bool keep)
    {
        current_ = keptBytes;
        currentExact_ = keep;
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
    void CheckLink(const QString& line) override { links_.Check(line); }
    std::optional<LinkFix> FixLink(const QString& line) override { return links_.Fix(line); }
    void KeepFixedLine(const LinkFix& fix) override
    {
        const std::optional<QByteArray> bytes
            = currentExact_ ? FixedLineBytes(current_, fix, DocumentEncoding::Ansi) : std::nullopt;
        if (bytes)
            AddBytes(*bytes);
        else
            AddLine(fix.line);
    }
    void CheckFixedLink(const LinkFix& fix) override { links_.CheckFixed(fix); }

    // A line given as its bytes, followed by CR LF.
    void AddBytes(QByteArrayView line)
    {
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

    DocumentLinkChecker& links_;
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
};

// Checking only: the rules still decide which lines are kept and link-checked, but their output
// goes nowhere and nothing is written beside the document or over it.
class DiscardTarget : public LineRewriteTarget {
public:
    explicit DiscardTarget(DocumentLinkChecker& links) : links_(links) {}
    void AddLine(const QString&) override {}
    void KeepLine(const QString&) override {}
    void CheckLink(const QString& line) override { links_.Check(line); }

private:
    DocumentLinkChecker& links_;
};

// The texts the byte loop looks for in every line, apart from the search setting, which can
// change while the document is read.
constexpr QByteArrayView kHrefBytes = TriggerText::Bytes(TriggerText::kHref);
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
    quint64 fill = 0;               // the read of the buffer that this describes
    const char* from = nullptr;     // the buffer's first line start after its first LF
    const char* exactEnd = nullptr; // where ExactLinesPrefix from `from` stops
    Occurrences href, cellSpacing, tempFolder;
    Occurrences lineEnds; // every LF
    // The search setting as it stood when the buffer was read, and where it stands; of use only
    // while the setting still has these bytes.
    QByteArray searchBytes;
    Occurrences search;

    void Analyse(const AnsiExactCodes& codes, quint64 readNumber, QByteArrayView bytes, QByteArray searchNow)
    {
        searchBytes = std::move(searchNow);
        if (!searchBytes.isEmpty())
            search.Find(searchBytes, bytes);
        fill = readNumber;
        const char* const end = bytes.data() + bytes.size();
        const char* lf = FindByte(bytes.data(), end, '\n');
        from = lf ? lf + 1 : end;
        exactEnd = from + codes.ExactLinesPrefix(QByteArrayView(from, end));
        href.Find(kHrefBytes, bytes);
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
    explicit ReadAheadScan(const AnsiExactCodes& codes) : codes_(codes) {}

    // Starts on a line: the first lineSize bytes of ahead (see DocumentLineReader::LineAndReadAhead).
    // facts: what is known of the buffer the line stands in, or null.
    void Begin(QByteArrayView ahead, qsizetype lineSize, BufferFacts* facts)
    {
        // Marks found in an earlier buffer mean nothing in this one: a line that does not start
        // where the last one ended (after its LF) starts everything over. The buffer is filled
        // again only after a line that ended at its very end (the next starts at its start) or
        // one that ran over it (Forget).
        if (ahead.data() != expected_) {
            href_ = search_ = cellSpacing_ = tempFolder_ = exactEnd_ = nullptr;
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
        found.href = InLine(href_, kHrefBytes, Known(&BufferFacts::href));
        found.search = InLine(search_, searchBytes_, knownSearch_);
        found.cellSpacing = InLine(cellSpacing_, kCellSpacingBytes, Known(&BufferFacts::cellSpacing));
        found.tempFolder = InLine(tempFolder_, kTempFolderBytes, Known(&BufferFacts::tempFolder));
        found.tagEnd = false;
        return found;
    }

    // The href=" test alone, for a line in tag-skip mode.
    bool HoldsHref() { return InLine(href_, kHrefBytes, Known(&BufferFacts::href)); }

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
        return std::min({href_, search_, cellSpacing_, tempFolder_}, std::less<>());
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
    const char* href_ = nullptr;
    const char* search_ = nullptr;
    const char* cellSpacing_ = nullptr;
    const char* tempFolder_ = nullptr;
    const char* exactEnd_ = nullptr;
    BufferFacts* facts_ = nullptr;
    Occurrences* knownSearch_ = nullptr;
};

void CheckOnlyLoop(BillJob& job, DocumentLineReader& reader, const QString& fileName)
{
    DocumentLinkChecker links(job, fileName, reader.encoding());
    DiscardTarget target(links);
    LineRewriter rewriter(job.host, target);
    LineDecoder decoder(job, reader);
    while (!reader.AtEnd())
        rewriter.Handle(decoder.Decode(reader.ReadRawLine()));
    reader.Close();
}

void PlainLoop(BillJob& job, DocumentLineReader& reader, const QString& fileName)
{
    DocumentLinkChecker links(job, fileName, reader.encoding());
    PlainTarget target(links, reader.encoding());
    LineRewriter rewriter(job.host, target);
    LineDecoder decoder(job, reader);
    while (!reader.AtEnd()) {
        const QByteArrayView raw = reader.ReadRawLine();
        const QString line = decoder.Decode(raw);
        target.SetCurrent(KeptBytes(raw));
        rewriter.Handle(line);
    }
    reader.Close();
    if (job.documentFaulty)
        return;
    if (IsUtf16(reader.encoding())) {
        // The lines were read and rewritten as UTF-8: the document goes back in its own form.
        const bool bigEndian = reader.encoding() == DocumentEncoding::Utf16Be;
        QByteArray utf16(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
        AppendUtf8AsUtf16(target.out, bigEndian, utf16);
        target.out.clear();
        SaveBytesToFile(fileName, utf16, reader.identity());
        return;
    }
    SaveBytesToFile(fileName, target.out, reader.identity());
}

void ByteLoop(BillJob& job, DocumentLineReader& reader, const AnsiExactCodes& codes, const QString& fileName)
{
    StagedReplacement out(fileName);
    out.RequireUnchanged(reader.identity());
    DocumentLinkChecker links(job, fileName, DocumentEncoding::Ansi);
    ByteTarget target(links, out, job.documentFaulty);
    LineRewriter rewriter(job.host, target);
    LineDecoder decoder(job, reader);
    JobHost& host = job.host;

    // The fixed texts and the exactness of each buffer are found on the reader's thread, one
    // answer per reader buffer. The reader holds on to them for as long as it may still be
    // analysing a buffer, even when this loop ends with an error.
    struct Shared {
        std::array<BufferFacts, 2> facts;
        std::mutex searchMutex;
        QByteArray search; // the search setting's bytes as last read by the loop
    };
    const auto shared = std::make_shared<Shared>();
    reader.SetBufferAnalysis([shared, &codes](int slot, quint64 fill, QByteArrayView bytes) {
        QByteArray searchNow;
        {
            std::lock_guard lock(shared->searchMutex);
            searchNow = shared->search;
        }
        shared->facts[size_t(slot)].Analyse(codes, fill, bytes, std::move(searchNow));
    });
    const auto factsOfBuffer = [&]() -> BufferFacts* {
        BufferFacts& known = shared->facts[size_t(reader.BufferSlot())];
        return known.fill == reader.BufferFill() ? &known : nullptr;
    };

    ReadAheadScan scan(codes);
    QString search; // the search setting that searchBytes and the scan stand for
    QByteArray searchBytes;
    QString text;
    // The search setting as last read; searchReadAhead: read already for the next line, by the run
    // of quiet lines below.
    const SettingsView& settings = host.Settings();
    SettingRead searchRead;
    const QString* searchReadAhead = nullptr;
    const auto readSearch = [&]() -> const QString& {
        if (const QString* ahead = std::exchange(searchReadAhead, nullptr))
            return *ahead;
        settings.Read(Setting::RuleSearch, searchRead);
        return searchRead.text;
    };
    // After a line that leaves the rules outside tag-skip mode: the lines after it in the buffer that
    // are exact and hold none of the texts are written as their bytes in one go, their line ends
    // made CR LF. Each still reads the search setting as the rules do; a line at
    // which it changed is left to the loop with the value read.
    const auto copyQuietLines = [&](const char* next) {
        const char* const quietEnd = scan.quietEnd();
        const char* const exactEnd = scan.exactEnd();
        const char* const end = scan.bufferEnd();
        BufferFacts* const facts = factsOfBuffer();
        const auto lineEnd = [&](const char* from) -> const char* {
            if (facts) {
                const char* lf = facts->lineEnds.NextAt(from, end);
                return lf == end ? nullptr : lf;
            }
            return FindByte(from, end, '\n');
        };
        const char* runStart = next;
        const char* line = next;
        while (line < end) {
            const char* const lf = lineEnd(line);
            if (!lf || quietEnd < lf)
                break;
            const bool crLf = lf > line && lf[-1] == '\r';
            if (exactEnd < lf - (crLf ? 1 : 0))
                break;
            if (const QString& now = readSearch(); !SameText(now, search)) {
                searchReadAhead = &now;
                break;
            }
            if (!crLf) {
                target.AddRawBytes(QByteArrayView(runStart, lf));
                target.AddRawBytes(kCrLf);
                runStart = lf + 1;
            }
            line = lf + 1;
        }
        target.AddRawBytes(QByteArrayView(runStart, line));
        reader.SkipReadAhead(line - next);
        scan.SkippedTo(line);
    };
    while (!reader.AtEnd()) {
        const QByteArrayView raw = reader.ReadRawLine();
        const QByteArrayView ahead = reader.LineAndReadAhead();
        // A CR before the LF, or at the very end of the file, belongs to the line end; any other
        // CR is dropped when the line is decoded, so such a line cannot be copied.
        QByteArrayView body = raw;
        if (!body.isEmpty() && body.back() == '\r')
            body.chop(1);
        bool exact;
        if (ahead.data()) {
            scan.Begin(ahead, raw.size(), factsOfBuffer());
            exact = scan.IsExact(body.size());
        } else {
            // A line that ran over the end of the buffer: the buffer was filled again since the
            // last line, and the next line may start where that one ended in it before.
            scan.Forget();
            exact = !body.contains('\r') && codes.IsExact(body);
        }
        if (!exact) {
            // Decoded as the plain loop does, bytes that are no character reported before anything
            // of this line is done. Kept, it is still written as its own bytes.
            const QString decoded = decoder.Decode(raw);
            const QByteArrayView kept = KeptBytes(raw);
            target.SetCurrent(kept, kept.data() != nullptr);
            if (rewriter.inTagSkip())
                rewriter.Handle(decoded);
            else
                rewriter.Handle(decoded, readSearch(), LineRewriter::Triggers());
        } else {
            target.SetCurrent(body, true);
            const bool tagSkip = rewriter.inTagSkip();
            if (!tagSkip) {
                // Read for every line outside tag-skip mode, as the rules read it.
                const QString& now = readSearch();
                if (!SameText(now, search)) {
                    searchBytes = TextToAnsi(now);
                    search = now;
                    scan.SetSearch(searchBytes);
                    std::lock_guard lock(shared->searchMutex);
                    shared->search = searchBytes;
                }
            }
            LineRewriter::Triggers found;
            if (!ahead.data()) {
                found = rewriter.FindTriggers(body, searchBytes);
            } else if (tagSkip) {
                found = LineRewriter::Triggers{};
                found.href = scan.HoldsHref();
                found.search = found.cellSpacing = found.tempFolder = false;
                found.tagEnd = body.contains('>');
            } else {
                found = scan.Find();
            }
            // The byte loop's one job: a line that no rule can change and that holds no link is
            // copied as its bytes. Everything else is decoded and goes through the rules.
            if (!found.Any()) {
                target.AddBytes(body);
            } else {
                codes.Decode(body, text);
                rewriter.Handle(text, search, found);
            }
        }
        // The quiet lines that follow this one in the buffer, outside tag-skip mode.
        if (ahead.data() && !rewriter.inTagSkip()) {
            const char* const next = ahead.data() + raw.size() + 1;
            scan.StartAt(next);
            copyQuietLines(next);
        }
    }
    target.Flush();
    reader.Close();
    if (job.documentFaulty)
        return; // the replacement goes without being committed
    if (const std::optional<AtomicWriteError> failure = out.Commit())
        RaiseSaveError(fileName, *failure);
}

} // namespace

void RewriteDocumentLines(BillJob& job, const QString& fileName, ReadLoopChoice loop)
{
    DocumentLineReader reader;
    reader.Open(fileName);
    if (const QByteArray ignored = reader.ignoredCharset(); !ignored.isEmpty())
        job.Log(messages::CharsetNotFollowed(job.documentPath, QString::fromLatin1(ignored)), LogKind::Note);
    // The document's text is converted, and its links decoded, in the encoding it is read in.
    const AnsiCodePageScope codePage(reader.codePage());
    const DocumentEncoding encoding = reader.encoding();
    const LinkTextSourceScope linkText(encoding == DocumentEncoding::Utf8 || IsUtf16(encoding)
                                           ? LinkTextSource::Utf8
                                           : LinkTextSource::CodePage);
    try {
        const AnsiExactCodes* codes = AnsiExactCodes::System();
        if (job.checkOnly)
            CheckOnlyLoop(job, reader, fileName);
        else if (loop == ReadLoopChoice::Bytes && reader.encoding() == DocumentEncoding::Ansi && codes)
            ByteLoop(job, reader, *codes, fileName);
        else
            PlainLoop(job, reader, fileName);
    } catch (...) {
        // The error that ended the loop is the one worth reporting, not a failing close.
        if (reader.isOpen()) {
            try {
                reader.Close();
            } catch (const std::exception&) {
            }
        }
        throw;
    }
}

} // namespace tarvelo
