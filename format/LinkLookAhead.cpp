#include "format/LinkLookAhead.h"

#include "common/ByteSearch.h"
#include "common/DocumentLineReader.h"
#include "common/WebProbe.h"
#include "format/GianJob.h"
#include "format/LineRewriter.h"
#include "links/LinkCheck.h"

#include <QFile>

namespace tarvelo {

namespace {

// The line rules run dry: nothing is written, and the lines they would link-check are looked at
// for a web link only.
class LookAheadTarget : public LineRewriteTarget {
public:
    explicit LookAheadTarget(WebProbe& probe) : probe_(probe) {}
    void AddLine(const QString&) override {}
    void KeepLine(const QString&) override {}
    void CheckLink(const QString& line) override { PrefetchWebLink(line, probe_); }

private:
    WebProbe& probe_;
};

// A web link has "://" in it; a file without those bytes needs no dry run.
bool MayHoldWebLinks(const QString& fileName)
{
    static constexpr QByteArrayView kSchemeEnd = "://";
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk;
    QByteArray tail;
    for (;;) {
        chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            return false;
        chunk.prepend(tail); // a match may straddle two chunks
        if (FindBytes(kSchemeEnd, chunk) >= 0)
            return true;
        tail = chunk.right(kSchemeEnd.size() - 1);
    }
}

} // namespace

void PrefetchDocumentWebLinks(GianJob& job, const QString& fileName)
{
    WebProbe& probe = job.window.Probe();
    if (!probe.WantsPrefetch() || !MayHoldWebLinks(fileName))
        return;
    DocumentLineReader reader;
    try {
        reader.Open(fileName);
        LookAheadTarget target(probe);
        LineRewriter rules(job.window, target);
        while (!reader.AtEnd())
            rules.Handle(reader.ReadLine());
        reader.Close();
    } catch (const std::exception&) {
        // The read loop meets the same error at the same line and reports it; the links before
        // it have been handed over already.
    }
}

} // namespace tarvelo
