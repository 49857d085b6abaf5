#pragma once
// Reads the header lines of a probe's answer as they arrive and decides its verdict.
//
// Lines end at LF, a CR before it dropped. A status line's code is its second space-separated
// field read up to a "." as a decimal number. A 100 answer is skipped with its header block and
// the next status line decides; any other 1xx fails. At the empty line that ends the headers a
// 2xx is accepted, and so is a 401 that offers the Basic scheme when the link carries a user
// name and a password (they are never sent); everything else fails. A status or header line
// longer than kMaxLineBytes fails.

#include <QByteArray>
#include <QByteArrayView>

namespace tarvelo {

class ProbeAnswer {
public:
    static constexpr qsizetype kMaxLineBytes = 16384;

    explicit ProbeAnswer(bool linkHasCredentials) : linkHasCredentials_(linkHasCredentials) {}

    // A 407 answer's header block is passed over as a 100's is: the transfer signs in to the proxy
    // and asks again, and the next answer decides.
    void PassOverProxyChallenges() { passOverProxyChallenges_ = true; }

    // Feeds one header line with its line end. False once the answer has failed: the caller
    // stops reading.
    bool AddHeaderLine(QByteArrayView line);

    bool failed() const { return failed_; }
    // The headers of a final answer were read to their end (whether it was accepted or not).
    bool headersDone() const { return headersDone_; }
    // The status of the last status line read, or -1.
    int status() const { return status_; }
    // The headers ended with an answer that is accepted so far; the body decides the rest.
    bool accepted() const { return headersDone_ && !failed_; }
    // The body is framed by Content-Length (and not by the chunked coding): an early close of
    // the connection then still counts as success.
    bool bodyFramedByLength() const { return hasContentLength_ && !chunked_; }

    // The Location header of the last answer (its first one, trimmed), or empty.
    const QByteArray& location() const { return location_; }

    // The status code of a status line, or -1 when it has none.
    static int StatusCode(QByteArrayView statusLine);

private:
    void StartAnswer(int status);
    void ReadHeaderField(QByteArrayView line);
    bool Fail();

    bool linkHasCredentials_;
    bool expectStatusLine_ = true;
    bool informational_ = false;
    bool headersDone_ = false;
    bool failed_ = false;
    int status_ = -1;
    bool hasContentLength_ = false;
    bool chunked_ = false;
    bool basicOffered_ = false;
    QByteArray location_;
    bool passOverProxyChallenges_ = false;
};

} // namespace tarvelo
