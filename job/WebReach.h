#pragma once
// Whether a drop's web probes reached any web server at all. A drop that asked about links on at
// least two hosts other than loopback, not one of which answered (no name found, no route,
// refused, silent, or the proxy failed), most likely ran where the internet (or the proxy) cannot
// be reached: the run then ends with one line that says so, beside the links' own lines.

#include "web/WebProbe.h"

#include <QSet>
#include <QString>

namespace tarvelo {

class JobHost;

class WebReach {
public:
    // The verdict of one probe that the check reported.
    void Record(const QString& link, const ProbeVerdict& verdict);

    // Hosts other than loopback that were asked and gave a verdict that tells of the network.
    int hostsAsked() const { return int(hosts_.size()); }
    bool anyReached() const { return anyReached_; }
    // At least two such hosts and not one server reached.
    bool NothingReached() const { return hostsAsked() >= 2 && !anyReached_; }

    // Drops nest (a walk inside a drop): the outermost one starts and ends the count.
    void BeginDrop();
    // True when the outermost drop ends.
    bool EndDrop();

private:
    QSet<QString> hosts_;
    bool anyReached_ = false;
    int depth_ = 0;
};

// Whether a host is this machine's own (127.0.0.0/8, ::1, localhost and names under it).
bool IsLoopbackHost(const QString& host);

// Counts a drop's probes for the life of the object; at the end of the outermost drop, logs the
// line that nothing could be reached when that is so (not after a stop).
class WebReachScope {
public:
    explicit WebReachScope(JobHost& host);
    ~WebReachScope();
    WebReachScope(const WebReachScope&) = delete;
    WebReachScope& operator=(const WebReachScope&) = delete;

private:
    JobHost& host_;
};

} // namespace tarvelo
