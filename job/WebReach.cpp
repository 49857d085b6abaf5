#include "job/WebReach.h"

#include "job/JobHost.h"
#include "job/Messages.h"
#include "job/RunLog.h"
#include "web/WebLink.h"

#include <exception>

namespace tarvelo {

namespace {

enum class Told { Reached, NotReached, Nothing };

// What a verdict tells of the way to the server: an answer of any kind (a status, a certificate,
// a handshake, something unreadable) came from a server; a name that did not resolve, a refused
// or silent connection or a failing proxy did not; a link that cannot be asked, or a probe given
// up, tells nothing.
Told WhatItTells(const ProbeVerdict& verdict)
{
    switch (verdict.failure) {
    case ProbeFailure::None:
    case ProbeFailure::HttpStatus:
    case ProbeFailure::Certificate:
    case ProbeFailure::Tls:
    case ProbeFailure::BadAnswer:
        return Told::Reached;
    case ProbeFailure::Timeout:
    case ProbeFailure::Refused:
    case ProbeFailure::NameNotFound:
    case ProbeFailure::Connection:
    case ProbeFailure::Proxy:
    case ProbeFailure::ProxyAuth:
        return Told::NotReached;
    case ProbeFailure::BadAddress:
    case ProbeFailure::Unknown:
        break;
    }
    return Told::Nothing;
}

} // namespace

bool IsLoopbackHost(const QString& host)
{
    QString name = host.toLower();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name == u"localhost" || name.endsWith(u".localhost") || name == u"::1")
        return true;
    // A dotted address in 127.0.0.0/8.
    const QStringList parts = name.split(u'.');
    if (parts.size() != 4 || parts[0] != u"127")
        return false;
    for (const QString& part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255)
            return false;
    }
    return true;
}

void WebReach::Record(const QString& link, const ProbeVerdict& verdict)
{
    const Told told = WhatItTells(verdict);
    if (told == Told::Nothing)
        return;
    const std::optional<WebRequest> request = BuildWebRequest(link);
    if (!request)
        return;
    const QString host = QString::fromLatin1(request->connectHost).toLower();
    if (IsLoopbackHost(host))
        return;
    hosts_.insert(host);
    if (told == Told::Reached)
        anyReached_ = true;
}

void WebReach::BeginDrop()
{
    if (depth_++ == 0) {
        hosts_.clear();
        anyReached_ = false;
    }
}

bool WebReach::EndDrop()
{
    return --depth_ == 0;
}

WebReachScope::WebReachScope(JobHost& host) : host_(host)
{
    host_.webReach.BeginDrop();
}

WebReachScope::~WebReachScope()
{
    WebReach& reach = host_.webReach;
    // Not while an error leaves the drop: the run did not come to its end.
    if (!reach.EndDrop() || !reach.NothingReached() || host_.StopRequested()
        || std::uncaught_exceptions() > 0)
        return;
    LogFacts facts;
    facts.kind = LogKind::WebUnreachable;
    facts.count = reach.hostsAsked();
    const bool proxy = host_.Web().proxy.mode != ProxyChoice::Mode::None;
    host_.Log().AddError(messages::NothingReached(reach.hostsAsked(), proxy), facts);
}

} // namespace tarvelo
