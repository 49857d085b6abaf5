#include "web/ProbeAnswer.h"

#include <QByteArray>
#include <QList>

namespace tarvelo {

namespace {

QByteArrayView WithoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool StartsWithToken(QByteArrayView text, QByteArrayView token)
{
    if (text.size() < token.size()
        || QByteArrayView(text.first(token.size())).compare(token, Qt::CaseInsensitive) != 0)
        return false;
    return text.size() == token.size() || text.at(token.size()) == ' ' || text.at(token.size()) == '\t';
}

// A challenge list ("Negotiate, Basic realm=\"x\"") offers Basic when one of its comma-separated
// pieces begins with that scheme name.
bool OffersBasic(QByteArrayView challenges)
{
    for (const QByteArray& piece : challenges.toByteArray().split(','))
        if (StartsWithToken(QByteArrayView(piece).trimmed(), "Basic"))
            return true;
    return false;
}

} // namespace

int ProbeAnswer::StatusCode(QByteArrayView statusLine)
{
    const QByteArrayView line = WithoutLineEnd(statusLine);
    const qsizetype firstSpace = line.indexOf(' ');
    if (firstSpace < 0)
        return -1;
    qsizetype begin = firstSpace;
    while (begin < line.size() && line.at(begin) == ' ')
        ++begin;
    qsizetype end = begin;
    while (end < line.size() && line.at(end) != ' ' && line.at(end) != '.')
        ++end;
    const QByteArrayView digits = line.sliced(begin, end - begin);
    if (digits.isEmpty() || digits.size() > 9)
        return -1;
    int code = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

bool ProbeAnswer::AddHeaderLine(QByteArrayView rawLine)
{
    if (failed_)
        return false;
    if (headersDone_)
        return true; // trailers after a chunked body decide nothing

    const QByteArrayView line = WithoutLineEnd(rawLine);
    if (line.size() > kMaxLineBytes)
        return Fail();

    if (expectStatusLine_) {
        const int status = StatusCode(line);
        if (status < 0 || (status >= 100 && status < 200 && status != 100))
            return Fail();
        StartAnswer(status);
        return true;
    }

    if (!line.isEmpty()) {
        ReadHeaderField(line);
        return true;
    }

    if (informational_ || (status_ == 407 && passOverProxyChallenges_)) {
        expectStatusLine_ = true;
        return true;
    }
    headersDone_ = true;
    const bool success
        = (status_ >= 200 && status_ <= 299) || (status_ == 401 && linkHasCredentials_ && basicOffered_);
    return success ? true : Fail();
}

void ProbeAnswer::StartAnswer(int status)
{
    expectStatusLine_ = false;
    informational_ = status == 100;
    status_ = status;
    hasContentLength_ = false;
    chunked_ = false;
    basicOffered_ = false;
    location_.clear();
}

void ProbeAnswer::ReadHeaderField(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArrayView name = line.first(colon).trimmed();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
        hasContentLength_ = true;
    else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
        chunked_ = chunked_ || value.toByteArray().toLower().contains("chunked");
    else if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
        basicOffered_ = basicOffered_ || OffersBasic(value);
    else if (name.compare("Location", Qt::CaseInsensitive) == 0 && location_.isEmpty())
        location_ = value.toByteArray();
}

bool ProbeAnswer::Fail()
{
    failed_ = true;
    return false;
}

} // namespace tarvelo
