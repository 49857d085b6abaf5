#include "web/MovedLocation.h"

#include "web/WebLink.h"

#include <QUrl>

namespace tarvelo {

QString MovedLocation(const QString& link, const QByteArray& location)
{
    if (location.isEmpty())
        return QString();
    // The header's bytes are taken as UTF-8 (what servers send when they send more than ASCII);
    // a byte that is none shows as U+FFFD, escaped below.
    const QUrl moved = QUrl(QString::fromUtf8(location), QUrl::TolerantMode);
    QUrl resolved = moved;
    if (const std::optional<WebRequest> request = BuildWebRequest(link)) {
        const QUrl asked(QString::fromLatin1((request->tls ? "https://" : "http://") + request->hostHeader
                                             + request->target),
                         QUrl::TolerantMode);
        resolved = asked.resolved(moved);
    }
    if (!resolved.isValid())
        return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(location), ":/?#[]@!$&'()*+,;=%~"));
    if (!resolved.password().isEmpty())
        resolved.setPassword(QStringLiteral("***"));
    return QString::fromLatin1(resolved.toEncoded());
}

} // namespace tarvelo
