#include "job/ReadLoop.h"

#include "files/AtomicFile.h"
#include "files/DocumentLineReader.h"
#include "files/LineList.h"
#include "job/BillJob.h"
#include "job/DocumentChecks.h"
#include "job/LineDecoder.h"
#include "job/LineRewriter.h"
#include "job/Messages.h"
#include "job/ReadAheadScan.h"
#include "job/RewriteTargets.h"
#include "text/AnsiExactCodes.h"
#include "text/ByteSearch.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/UrlDecode.h"
#include "text/Utf16.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvelo {

namespace {

void CheckOnlyLoop(BillJob& job, DocumentLineReader& reader, DocumentChecks& checks)
{
    DiscardTarget target(checks, reader.encoding());
    LineRewriter rewriter(job.host, target);
    LineDecoder decoder(job, reader);
    for (int number = 1; !reader.AtEnd(); ++number) {
        const QByteArrayView raw = reader.ReadRawLine();
        const QString line = decoder.Decode(raw);
        target.SetCurrent(KeptBytes(raw), number);
        rewriter.Handle(line);
    }
    reader.Close();
}

void PlainLoop(BillJob& job, DocumentLineReader& reader, DocumentChecks& checks, const QString& fileName)
{
    PlainTarget target(checks, reader.encoding());
    LineRewriter rewriter(job.host, target);
    LineDecoder decoder(job, reader);
    for (int number = 1; !reader.AtEnd(); ++number) {
        const QByteArrayView raw = reader.ReadRawLine();
        const QString line = decoder.Decode(raw);
        target.SetCurrent(KeptBytes(raw), number);
        rewriter.Handle(line);
    }
    reader.Close();
    if (job.document.faulty)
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

void ByteLoop(BillJob& job, DocumentLineReader& reader, DocumentChecks& checks, const AnsiExactCodes& codes,
              const QString& fileName)
{
    StagedReplacement out(fileName);
    out.RequireUnchanged(reader.identity());
    ByteTarget target(checks, out, job.document.faulty);
    const std::vector<QByteArrayView>& checkTriggers = checks.LineTriggers();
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
    reader.SetBufferAnalysis([shared, &codes, &checkTriggers](int slot, quint64 fill, QByteArrayView bytes) {
        QByteArray searchNow;
        {
            std::lock_guard lock(shared->searchMutex);
            searchNow = shared->search;
        }
        shared->facts[size_t(slot)].Analyse(codes, checkTriggers, fill, bytes, std::move(searchNow));
    });
    const auto factsOfBuffer = [&]() -> BufferFacts* {
        BufferFacts& known = shared->facts[size_t(reader.BufferSlot())];
        return known.fill == reader.BufferFill() ? &known : nullptr;
    };

    ReadAheadScan scan(codes, checkTriggers);
    int number = 0; // of the line in hand, as read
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
        if (checks.ReadsMarkup())
            number += checks.MarkupLines(QByteArrayView(next, line), number + 1);
        reader.SkipReadAhead(line - next);
        scan.SkippedTo(line);
    };
    while (!reader.AtEnd()) {
        const QByteArrayView raw = reader.ReadRawLine();
        const QByteArrayView ahead = reader.LineAndReadAhead();
        ++number;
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
            target.SetCurrent(kept, kept.data() != nullptr, number);
            if (rewriter.inTagSkip())
                rewriter.Handle(decoded);
            else
                rewriter.Handle(decoded, readSearch(), LineRewriter::Triggers());
        } else {
            target.SetCurrent(body, true, number);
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
                found = rewriter.FindTriggers(body, searchBytes, checkTriggers);
            } else if (tagSkip) {
                found = LineRewriter::Triggers{};
                found.check = scan.HoldsCheckTrigger();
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
    if (job.document.faulty)
        return; // the replacement goes without being committed
    if (const std::optional<AtomicWriteError> failure = out.Commit())
        RaiseSaveError(fileName, *failure);
}

} // namespace

void RewriteDocumentLines(BillJob& job, const QString& fileName, ReadLoopChoice loop,
                          std::vector<std::unique_ptr<CheckModule>> moreChecks)
{
    DocumentLineReader reader;
    reader.Open(fileName);
    if (const QByteArray ignored = reader.ignoredCharset(); !ignored.isEmpty())
        job.Log(messages::CharsetNotFollowed(job.document.path, QString::fromLatin1(ignored)), LogKind::Note);
    // The document's text is converted, and its links decoded, in the encoding it is read in.
    const AnsiCodePageScope codePage(reader.codePage());
    const DocumentEncoding encoding = reader.encoding();
    const LinkTextSourceScope linkText(encoding == DocumentEncoding::Utf8 || IsUtf16(encoding)
                                           ? LinkTextSource::Utf8
                                           : LinkTextSource::CodePage);
    try {
        DocumentChecks checks(job, fileName, encoding, std::move(moreChecks));
        const AnsiExactCodes* codes = AnsiExactCodes::System();
        if (job.document.checkOnly)
            CheckOnlyLoop(job, reader, checks);
        else if (loop == ReadLoopChoice::Bytes && encoding == DocumentEncoding::Ansi && codes)
            ByteLoop(job, reader, checks, *codes, fileName);
        else
            PlainLoop(job, reader, checks, fileName);
        checks.End();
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
