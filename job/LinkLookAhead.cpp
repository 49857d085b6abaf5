#include "job/LinkLookAhead.h"

#include "files/DocumentLineReader.h"
#include "job/BillJob.h"
#include "job/LineRewriter.h"
#include "job/LinkCheck.h"
#include "web/WebProbe.h"

namespace tarvelo {

namespace {

// The line rules run dry: nothing is written, and the lines they would link-check are looked at
// for a web link only.
class LookAheadTarget : public LineRewriteTarget {
public:
    explicit LookAheadTarget(WebProbe& probe) : probe_(probe) {}
    void AddLine(const QString&) override {}
    void AddEncodedLine(QByteArrayView) override {}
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
        while (!reader.AtEnd())
            rules.Handle(reader.ReadLine());
        reader.Close();
    } catch (const std::exception&) {
        // The read loop meets the same error at the same line and reports it; the links before
        // it have been handed over already.
    }
}

} // namespace tarvelo
