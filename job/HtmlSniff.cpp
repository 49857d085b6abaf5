#include "job/HtmlSniff.h"

#include "files/FileHead.h"

#include <array>

namespace tarvelo {

bool LooksLikeHtml(QByteArrayView head)
{
    head = head.first(std::min(head.size(), kHtmlSniffLength));
    if (head.contains('\0'))
        return false;
    const QByteArray lower = head.toByteArray().toLower(); // ASCII letters only, as tags are
    static constexpr std::array<const char*, 5> kMarkers = {"<html", "<head", "<body", "<p", "<table"};
    for (const char* marker : kMarkers) {
        if (lower.contains(marker))
            return true;
    }
    return false;
}

bool MayBeHtmlDocument(const QString& fileName)
{
    const std::optional<QByteArray> head = ReadFileHead(fileName, kHtmlSniffLength);
    return !head || LooksLikeHtml(*head);
}

} // namespace tarvelo
