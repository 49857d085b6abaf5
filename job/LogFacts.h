#pragma once
// What a line of the run log is about, beside its text: for readers other than people (the
// headless command's JSON lines) and for the window's tool tips.

#include "job/LogText.h"

#include <QString>

namespace tarvelo {

enum class LogKind {
    Note,            // any other line (the window's prompt line)
    Start,           // a document's job begins
    Done,            // the document was rewritten (or, checking only, read through)
    Refused,         // the read phase failed: the document was not rewritten
    Broken,          // a link whose target is missing or does not answer
    FullWidthSpace,  // an existing local target whose path holds a full-width space
    CaseMismatch,    // a local target found only with other upper/lower case
    LocalPath,       // a link to the clerk's own disk, which no published page can reach
    WebNotice,       // a web link is about to be probed
    WorkbookStart,   // the sheet walk of a budget or settlement workbook begins
    WorkbookDone,    // ... and ends
    FormNumber,      // the form number of a sheet page
    Error,           // an error that ended a workbook's sheet walk
    End,             // the blank line that closes a document's section
    LinkFixed,       // a link fixed in the rewrite, in place of its finding (not a problem)
    LinkFixable,     // checking only (or a document that is not rewritten): what the fix would be
    WebSkipped,      // the document's web links were left unchecked, as set (count)
    WebUnreachable,  // a drop's web probes reached no server at all (count: the hosts asked)
    FragmentMissing, // a link's fragment names nothing on the page it leads to (fragment)
};

// How much a line asks of the clerk. A problem (shown in red, JSON "error": true) makes the
// command's exit status 1; a caution (its text starts with 「注意：」, shown in a colour of its own)
// is worth a look but leaves the exit status as it is; every other line is information.
enum class LogLevel {
    Info,
    Caution,
    Problem,
};

// Why a link is broken.
enum class BrokenReason {
    None,         // not a broken link
    NotFound,     // no such local file
    HttpStatus,   // the server answered with a status other than success (the status is kept)
    Timeout,      // the server went silent, or connecting timed out
    Refused,      // the server refused the connection
    NameNotFound, // the host name does not resolve
    Certificate,  // the server's certificate is not trusted or does not name the host
    Tls,          // the TLS handshake failed otherwise
    Connection,   // the connection failed or broke for another reason
    BadAnswer,    // the answer was not a readable HTTP answer
    BadAddress,   // the link cannot be asked of a server (no host, a bad port, ...)
    Proxy,        // the proxy could not be reached, or could not reach the host
    ProxyAuth,    // the proxy asked for a sign-in that was not given
    Unknown,      // the probe gave no reason
};

struct LogFacts {
    LogKind kind = LogKind::Note;
    QString document; // the document's full path, for every line of a job
    QString link;     // the link as written in the document (not decoded), any password masked
    LogText target;   // the file or address the link resolved to (for a case mismatch: as on disk)
    BrokenReason reason = BrokenReason::None;
    int httpStatus = 0;  // for BrokenReason::HttpStatus
    QString location;    // for a 3xx answer: where the link moved, resolved, any password masked
    int count = 0;       // for WebSkipped and WebUnreachable
    QString fixedLink{}; // for a fixed or fixable link: the link as the fix writes it, masked alike
    QString fragment{};  // for FragmentMissing: the name the link looks for, percent escapes decoded
    // The line belongs to the job of a document that is only checked, never rewritten: its start,
    // done and refused lines count as a check's (RunTotals). Not shown to any reader.
    bool checkOnly = false;
};

// Names for machine readers: "start", "full_width_space", "name_not_found", ...
const char* LogKindName(LogKind kind);
const char* BrokenReasonName(BrokenReason reason);
// "info", "caution", "problem".
const char* LogLevelName(LogLevel level);

} // namespace tarvelo
