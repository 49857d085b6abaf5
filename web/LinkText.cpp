/*
 * Finds and cleans link text from HTML lines and sorts links into kinds, using only the characters
 * given: no disk or network is touched and no state is kept between calls. An href value is first
 * cut out of its line just as written; LinkInAttribute then turns that raw text into the link it
 * stands for. The yes/no tests decode and trim nothing themselves, so they judge the text exactly
 * as handed over. WithoutDotSegments works on paths rather than whole links, with the separator
 * chosen by the caller.
 */
#include "web/LinkText.h"

#include "text/HtmlCharacterReferences.h"
#include "text/TextUtils.h"

#include <QStringList>
#include <algorithm>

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

// The view points into line, so it is valid only while line lives unchanged. No href gives
// nullopt; an href whose quote never closes gives an empty view, so callers can tell the two
// apart.
std::optional<QStringView> FirstHrefView(const QString& line)
{
    static const QString href = QStringLiteral("href=\"");
    static const QString quote = QStringLiteral("\"");
    const qsizetype hrefAt = IndexOf(href, line);
    if (hrefAt < 0)
        return std::nullopt;
    // The closing quote is looked for after the value's first character, so `href=""` holds no
    // empty value: its value runs to the next quote.
    const qsizetype start = hrefAt + href.size();
    const qsizetype closingQuote = IndexAfterCharacter(quote, line, start);
    if (closingQuote < 0)
        return QStringView();
    return QStringView(line).sliced(start, closingQuote - start);
}

std::optional<QString> FirstHrefValue(const QString& line)
{
    const std::optional<QStringView> value = FirstHrefView(line);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

QString LinkInAttribute(const QString& written)
{
    // Decoding comes first, so that white space written as a character reference is trimmed and
    // removed below like any other.
    QString link = written.contains(u'&') ? DecodeAttributeCharacterReferences(written) : written;
    const auto aroundLink = [](QChar c) { return c.unicode() <= 0x20; };
    const QStringView read(link); // looked at without detaching the shared text
    qsizetype start = 0;
    qsizetype end = read.size();
    while (start < end && aroundLink(read[start]))
        ++start;
    while (end > start && aroundLink(read[end - 1]))
        --end;
    // read still points at the old text, so it must not be used after this assignment.
    if (start > 0 || end < link.size())
        link = link.sliced(start, end - start);
    // Spaces inside the link stay: "\n a\tb c " becomes "ab c".
    const auto insideLink = [](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; };
    if (std::any_of(link.cbegin(), link.cend(), insideLink)) // else the text stays shared
        link.removeIf(insideLink);
    return link;
}

QString WithoutDotSegments(const QString& path, QChar separator)
{
    // A quick way out for paths without dot segments. A name such as "/.htaccess" gets past it,
    // but comes out of the loop unchanged.
    const QChar dotAfterSeparator[2] = {separator, u'.'};
    if (!path.startsWith(u'.') && !path.contains(QStringView(dotAfterSeparator, 2)))
        return path;
    const QStringList names = path.split(separator);
    qsizetype root = 0; // names that ".." never takes away
    if (separator == u'\\' && names.size() > 3 && names[0].isEmpty() && names[1].isEmpty())
        root = 4; // \\server\share
    else if (names.size() > 1 && (names[0].isEmpty() || (names[0].size() == 2 && names[0][1] == u':')))
        root = 1; // "/..." or "C:\..."
    QStringList kept = names.mid(0, root);
    for (qsizetype i = root; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name != u"." && name != u"..") {
            kept.append(name);
            continue;
        }
        // A ".." with nothing left to take away is dropped: "/../a" gives "/a", and "/a/b/../c"
        // gives "/a/c".
        if (name == u".." && kept.size() > root)
            kept.removeLast();
        // The empty last name makes join end with a separator: "/a/b/.." becomes "/a/", not "/a".
        if (i + 1 == names.size())
            kept.append(QString()); // the path then names a folder
    }
    return kept.join(separator);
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
    // At least two characters must precede the colon, so "C:\x" is a drive and not a scheme, while
    // "mailto:x" passes. "http:x" passes too, since IsWebLink wants the slashes.
    return i >= 2 && i < link.size() && link[i] == u':' && !IsWebLink(link);
}

QString LocalLinkPath(const QString& link)
{
    qsizetype end = link.size();
    for (qsizetype i = 0; i < link.size(); ++i) {
        if (link[i] == u'?' || link[i] == u'#') {
            end = i;
            break;
        }
    }
    QString path = link.left(end);
    path.replace(u'\\', u'/');
    return path;
}

bool IsLocalDiskLink(const QString& link)
{
    if (link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return true;
    if (link.size() >= 2 && isAsciiLetter(link[0]) && link[1] == u':')
        return true;
    if (link.startsWith(QLatin1String("\\\\")))
        return true;

    // Looked at in place: a link may be as long as its line.
    const QString path = LocalLinkPath(link);
    // The segments are views into path, which must outlive them.
    const QList<QStringView> segments = QStringView(path).split(u'/');
    // A relative path that stays inside the document's folder names the site's own files.
    const bool rooted = segments.size() > 1 && segments.front().isEmpty();
    qsizetype firstName = 0;
    while (firstName < segments.size() && segments[firstName] == u".")
        ++firstName;
    const bool climbs = firstName < segments.size() && segments[firstName] == u"..";
    if (!rooted && !climbs)
        return false;
    bool first = true;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QStringView segment = segments[i];
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            continue;
        // The last segment never counts as a folder: "/home" is no disk link, but "/home/x" is.
        const bool more = i + 1 < segments.size();
        if (first && more
            && (segment.compare(u"Users", Qt::CaseInsensitive) == 0
                || segment.compare(u"Documents and Settings", Qt::CaseInsensitive) == 0
                || segment.compare(u"home", Qt::CaseInsensitive) == 0))
            return true;
        if (more && segment.compare(u"AppData", Qt::CaseInsensitive) == 0)
            return true;
        // The home folders count only as the first real name: "../../Users/x/a.htm" matches,
        // "/site/home/a.htm" does not. AppData counts at any depth.
        first = false;
    }
    return false;
}

} // namespace tarvelo
