#pragma once
// What the link check reads from a link as written, kept per written link for the length of a
// job: a document links to the same few files tens of thousands of times, and decoding a link,
// masking its password and telling its kind cost far more than looking the answer up. A reading
// depends on nothing but the link's text (and the job's own document). What the files showed of a
// document link's target is kept beside it only for as long as the job's existence tests hold, and
// the folder settings are still read for every link; the web is asked every time as before.

#include "job/LogText.h"
#include "text/CodePage.h"
#include "text/UrlDecode.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tarvelo {

struct LinkReading {
    enum class Kind {
        Fragment,    // "#..." within the page
        OwnFiles,    // into the document's own folder of supporting files
        Web,         // http:// or https://
        LocalDisk,   // a path on the author's own disk
        OtherScheme, // mailto:, ftp:, ...
        Local,       // a relative or rooted link to a file
        Malformed,   // a percent escape that cannot be decoded: `problem` says why
    };

    Kind kind = Kind::Local;
    QString decoded;
    QString problem; // for a malformed link, the decoder's message
    QString shown;   // the decoded link with its password masked, as the log names it
    QString masked;  // the link as written with its password masked
    QString path;    // a local link's file part ("/"-separated)
    // For a local link of the document's own lines: the file it resolves to, and as the log shows
    // it. A file with a name longer than any file system allows is never asked about: it is then
    // kept only as the log shows it, in pieces that share the link's text, and documentTarget is
    // null (DocumentLinkTarget makes it whole).
    QString documentTarget;
    LogText documentTargetShown;

    // What the files showed of documentTarget, kept for the next line with the same link while
    // the job's existence tests hold (files: their generation; 0 when nothing is kept), and
    // whether the file reached lies under each workbook folder as last read (by the generation
    // of each folder setting).
    struct DocumentTargetAnswer {
        quint64 files = 0;
        bool exists = false;
        std::optional<QString> respelled; // the file reached, spelled as on disk, when it differs
        QString respelledLink;            // the link spelled as on disk, for the log
        bool fullWidthSpace = false;      // in the path of the file reached
        struct Folder {
            quint64 setting = 0; // the generation of the folder setting it was found for; 0: none
            bool under = false;
        };
        Folder budget, settlement;
    };
    mutable DocumentTargetAnswer documentAnswer;
};

class LinkTextCache {
public:
    // The reading of a written link, or nullptr when it was not kept. A reading holds for the
    // encoding of the text it was read from: a sheet page in another encoding than its document
    // (or than the page before) starts the cache over.
    const LinkReading* Find(QStringView written)
    {
        if (const Decoding now = CurrentDecoding(); now != decoding_) {
            readings_.clear();
            unkept_.reset();
            decoding_ = now;
        }
        // Looked up without copying the text (a key that only borrows the caller's units).
        const auto it = readings_.constFind(QString::fromRawData(written.data(), written.size()));
        return it == readings_.cend() ? nullptr : &it.value();
    }
    // Keeps a reading; a document with a great many different links starts over now and then, so
    // memory stays bounded. A link longer than kMaxKeptLength is not kept by its text (it would
    // hold a second copy of a line that may be megabytes long): its reading is held only until the
    // next Keep. The reference is valid until the next Keep.
    const LinkReading& Keep(QStringView written, LinkReading reading)
    {
        if (written.size() > kMaxKeptLength)
            return unkept_.emplace(std::move(reading));
        unkept_.reset();
        if (readings_.size() >= kMaxReadings)
            readings_.clear();
        return readings_.insert(written.toString(), std::move(reading)).value();
    }

    // Lets go of a reading that was not kept by its text: nothing will find it again, and it may
    // hold texts as long as a line.
    void ForgetUnkept() { unkept_.reset(); }

    static constexpr qsizetype kMaxKeptLength = 4096;

private:
    static constexpr qsizetype kMaxReadings = 4096;
    // How the kept readings were decoded: the text's source and, for a code page, which one.
    struct Decoding {
        LinkTextSource source = LinkTextSource::CodePage;
        int codePage = 0;
        bool operator==(const Decoding&) const = default;
    };
    static Decoding CurrentDecoding()
    {
        const LinkTextSource source = CurrentLinkTextSource();
        return {source, source == LinkTextSource::CodePage ? AnsiCodePage() : 0};
    }
    Decoding decoding_ = CurrentDecoding();
    QHash<QString, LinkReading> readings_;
    std::optional<LinkReading> unkept_;
};

} // namespace tarvelo
