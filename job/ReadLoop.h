#pragma once
// The formatting job's read phase: read the document line by line, apply the line rules, hand
// the lines as written to the document's checks (DocumentChecks.h), write the result back over
// the document in one step.
//
// Two loops do this with the same result, byte for byte and log line for log line:
// - the byte loop, for documents in the ANSI code page: a line that decodes to exactly its own
//   bytes and holds nothing a rule or the link check could act on is copied as bytes, without
//   being decoded; every other line is decoded and goes through the line rules;
// - the plain loop decodes every line, collects the output as text and encodes it at the end.
//   Documents with the UTF-8 mark always take it.
// The job uses the byte loop; tests choose the plain one to hold the two against each other.

#include "job/CheckModule.h"

#include <QString>
#include <memory>
#include <vector>

namespace tarvelo {

struct BillJob;

enum class ReadLoopChoice { Bytes, Plain };

// Checking only (job.document.checkOnly), the document is read through the same rules and nothing is
// written. Bytes that are no character of the document's encoding and malformed links are logged
// where they stand and leave job.document.faulty set: the document is then read to its end for the
// link check but not written. Throws whatever ends the read phase (the reader's and the writer's
// errors, a rule setting that is not a whole number). The byte loop is taken only for a document in
// the ANSI code page when the code page has a table of exact codes; the plain loop otherwise.
// moreChecks: checks heard after the document's own (DocumentChecks.cpp), for tests.
void RewriteDocumentLines(BillJob& job, const QString& fileName, ReadLoopChoice loop,
                          std::vector<std::unique_ptr<CheckModule>> moreChecks = {});

} // namespace tarvelo
