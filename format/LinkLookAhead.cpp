#include "format/LinkLookAhead.h"

#include "common/DocumentLineReader.h"
#include "common/WebProbe.h"
#include "format/GianJob.h"
#include "format/LineRewriter.h"
#include "links/LinkCheck.h"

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

void PrefetchDocumentWebLinks(GianJob& job, const QString& fileName)
{
    WebProbe& probe = job.window.Probe();
    if (!probe.WantsPrefetch())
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
