#include "web/LinkText.h"

#include "text/TextUtils.h"

namespace tarvelo {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSchemeChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

} // namespace

std::optional<QString> FirstHrefValue(const QString& line)
{
    static const QString href = QStringLiteral("href=\"");
    static const QString quote = QStringLiteral("\"");
    const int hrefPos = Pos(href, line);
    if (hrefPos == 0)
        return std::nullopt;
    const int startPos = hrefPos + int(href.size());
    const int closingQuote = SearchPos(quote, line, startPos);
    return closingQuote > 0 ? Copy(line, startPos, closingQuote - startPos) : QString();
}

bool IsWebLink(const QString& link)
{
    return link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool HasOtherUrlScheme(const QString& link)
{
    if (link.isEmpty() || !isAsciiLetter(link[0]))
        return false;
    qsizetype i = 1;
    while (i < link.size() && isSchemeChar(link[i]))
        ++i;
    return i >= 2 && i < link.size() && link[i] == u':' && !IsWebLink(link);
}

QString LocalLinkPath(const QString& link)
{
    for (qsizetype i = 0; i < link.size(); ++i) {
        if (link[i] == u'?' || link[i] == u'#')
            return link.left(i);
    }
    return link;
}

} // namespace tarvelo
