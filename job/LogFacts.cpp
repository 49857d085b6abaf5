/*
 * Turns the log's enumerators into fixed lower-case words for machine readers. Each function is a
 * plain lookup without state: it returns a pointer to a string literal, so a caller never frees
 * it, and a value that no case returns for ends at the fallback after the switch.
 */
#include "job/LogFacts.h"

namespace tarvelo {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind that has no name yet.
const char* LogKindName(LogKind kind)
{
    switch (kind) {
    case LogKind::Note:
        return "note";
    case LogKind::Start:
        return "start";
    case LogKind::Done:
        return "done";
    case LogKind::Refused:
        return "refused";
    case LogKind::Broken:
        return "broken";
    case LogKind::FullWidthSpace:
        return "full_width_space";
    case LogKind::CaseMismatch:
        return "case_mismatch";
    case LogKind::LocalPath:
        return "local_path";
    case LogKind::WebNotice:
        return "web_notice";
    case LogKind::WorkbookStart:
        return "workbook_start";
    case LogKind::WorkbookDone:
        return "workbook_done";
    case LogKind::FormNumber:
        return "form_number";
    case LogKind::Error:
        return "error";
    case LogKind::End:
        return "end";
    // The words need not follow the enumerator's spelling: LinkFixed reads as fixed, LinkFixable
    // as fixable.
    case LogKind::LinkFixed:
        return "fixed";
    case LogKind::LinkFixable:
        return "fixable";
    case LogKind::WebSkipped:
        return "web_skipped";
    case LogKind::WebUnreachable:
        return "web_unreachable";
    case LogKind::FragmentMissing:
        return "fragment_missing";
    }
    return "note";
}

const char* BrokenReasonName(BrokenReason reason)
{
    switch (reason) {
    // No reason gives an empty string, which keeps a line about no broken link apart from one
    // whose reason is unknown.
    case BrokenReason::None:
        return "";
    case BrokenReason::NotFound:
        return "not_found";
    case BrokenReason::HttpStatus:
        return "http_status";
    case BrokenReason::Timeout:
        return "timeout";
    case BrokenReason::Refused:
        return "refused";
    case BrokenReason::NameNotFound:
        return "name_not_found";
    case BrokenReason::Certificate:
        return "certificate";
    case BrokenReason::Tls:
        return "tls";
    case BrokenReason::Connection:
        return "connection";
    case BrokenReason::BadAnswer:
        return "bad_answer";
    case BrokenReason::BadAddress:
        return "bad_address";
    case BrokenReason::Proxy:
        return "proxy";
    case BrokenReason::ProxyAuth:
        return "proxy_auth";
    case BrokenReason::Unknown:
        break;
    }
    return "unknown";
}

const char* LogLevelName(LogLevel level)
{
    switch (level) {
    // Info shares the return below with values outside the enum.
    case LogLevel::Info:
        break;
    case LogLevel::Caution:
        return "caution";
    case LogLevel::Problem:
        return "problem";
    }
    return "info";
}

} // namespace tarvelo
