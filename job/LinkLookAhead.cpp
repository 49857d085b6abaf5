#include "job/LinkLookAhead.h"

#include "files/DocumentLineReader.h"
#include "job/BillJob.h"
#include "job/FaultyLineText.h"
#include "job/LineRewriter.h"
#include "job/LinkCheck.h"
#include "text/Errors.h"
#include "web/WebProbe.h"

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

} // namespace

void PrefetchDocumentWebLinks(BillJob& job, const QString& fileName)
{
    WebProbe& probe = job.host.Probe();
    if (!probe.WantsPrefetch() || job.host.StopRequested())
        return;
    DocumentLineReader reader;
    try {
        reader.Open(fileName);
        LookAheadTarget target(probe);
        LineRewriter rules(job.host, target);
        // Bytes that are no character are read as the read loop reads them (it reports them).
        while (!reader.AtEnd()) {
            const QByteArrayView raw = reader.ReadRawLine();
            QString line;
            try {
                line = reader.DecodeRawLine(raw);
            } catch (const EncodingError&) {
                line = FaultyLineText(raw, reader.encoding());
            }
            rules.Handle(line);
        }
        reader.Close();
    } catch (const Exception&) {
        // Our own failures (a setting that is not a whole number, a read that fails) are met
        // again by the read loop at the same line, which reports them; the links before it have
        // been handed over. Anything else (no memory, a fault of a library) is not expected here
        // and goes on to the job, which logs it.
    }
}

} // namespace tarvelo
