/*
 * Checks the link of each line, and finds its fix when the job fixes links. Edit offers the fix
 * while the document can still be written, and OnEditedLine then counts, logs and checks it;
 * otherwise OnLine checks the link as it stands and at most reports the fix as possible. Findings
 * go to the job's log, and the workbook reached is left in job_.document for the later sheet walk.
 */
#include "job/DocumentLinks.h"

#include "job/BillJob.h"
#include "job/LinkCheck.h"
#include "job/LinkLookAhead.h"
#include "job/Messages.h"
#include "web/WebLink.h"

#include <utility>

namespace tarvelo {

DocumentLinkCheck::DocumentLinkCheck(BillJob& job, const QString& fileName, DocumentEncoding encoding)
    : job_(job)
    , fileName_(fileName)
    , fixer_(job, encoding)
{
}

DocumentLinkCheck::~DocumentLinkCheck() = default;

void DocumentLinkCheck::WebLinkAhead()
{
    // The flag is set before the prefetch starts, so later calls do nothing.
    if (!std::exchange(lookedAhead_, true))
        PrefetchDocumentWebLinks(job_, fileName_);
}

CheckNeeds DocumentLinkCheck::Needs() const
{
    CheckNeeds needs;
    needs.lineTriggers = {QByteArrayView(kTrigger.data(), kTrigger.size())};
    return needs;
}

std::optional<LinkFix> DocumentLinkCheck::Edit(const QString& line)
{
    // Offering none here leaves the line to OnLine, which uses the same conditions to report the
    // fix instead.
    if (!job_.document.fixLinks || job_.document.checkOnly || job_.document.faulty)
        return std::nullopt;
    return fixer_.Find(line);
}

void DocumentLinkCheck::OnLine(const QString& line)
{
    CheckAsWritten(line);
    // A fix that is not made (checking only, or a document that will not be written) follows
    // the check's own lines, which stay as they are.
    if (job_.document.fixLinks && (job_.document.checkOnly || job_.document.faulty)) {
        if (const std::optional<LinkFix> fix = fixer_.Find(line))
            LogFix(messages::LinkFixable(MaskLinkPassword(fix->written), MaskLinkPassword(fix->fixed)), false,
                   *fix);
    }
}

void DocumentLinkCheck::OnEditedLine(const LinkFix& fix)
{
    ++job_.document.linksFixed;
    LogFix(messages::LinkFixed(MaskLinkPassword(fix.written), MaskLinkPassword(fix.fixed)), true, fix);
    CheckAsWritten(fix.line);
}

void DocumentLinkCheck::CheckAsWritten(const QString& line)
{
    // Overwritten only when the check names a workbook, so the last such link wins and other links
    // leave it alone.
    if (std::optional<QString> workbook = CheckDocumentLink(line, job_, this))
        job_.document.linkedWorkbook = *std::move(workbook);
}

void DocumentLinkCheck::LogFix(const QString& text, bool made, const LinkFix& fix)
{
    LogFacts facts;
    facts.kind = made ? LogKind::LinkFixed : LogKind::LinkFixable;
    // Masked here as in the message, since the facts are shown and exported too.
    facts.link = MaskLinkPassword(fix.written);
    facts.fixedLink = MaskLinkPassword(fix.fixed);
    facts.target = fix.target;
    job_.Log(text, facts);
}

} // namespace tarvelo
