#include "job/HtmlSniff.h"

#include "files/FileHead.h"
#include "files/Utf16Detection.h"

#include <array>

namespace tarvelo {

namespace {

// The ASCII of UTF-16 bytes, one byte a unit: what the markers are looked for in. A unit beyond
// ASCII becomes 0x80, so that it can be part of no marker.
QByteArray AsciiOfUtf16(QByteArrayView bytes, bool bigEndian)
{
    QByteArray ascii;
    ascii.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const quint8 high = quint8(bytes[bigEndian ? i : i + 1]);
        const quint8 low = quint8(bytes[bigEndian ? i + 1 : i]);
        ascii.append(high == 0 && low < 0x80 ? char(low) : '\x80');
    }
    return ascii;
}

// Which byte order unmarked UTF-16 is in: the NULs of ASCII stand first in big-endian units.
bool NulsLeadUnits(QByteArrayView bytes)
{
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? even : odd);
    }
    return even > odd;
}

bool HoldsMarker(QByteArrayView text)
{
    if (text.contains('\0'))
        return false;
    const QByteArray lower = text.toByteArray().toLower(); // ASCII letters only, as tags are
    static constexpr std::array<const char*, 5> kMarkers = {"<html", "<head", "<body", "<p", "<table"};
    for (const char* marker : kMarkers) {
        if (lower.contains(marker))
            return true;
    }
    return false;
}

} // namespace

bool LooksLikeHtml(QByteArrayView head)
{
    head = head.first(std::min(head.size(), kHtmlSniffLength));
    // A page saved as "Unicode" is looked at in its own characters, with or without its mark (one
    // without it is then refused by the reader with the reason).
    switch (FindByteOrderMark(head)) {
    case ByteOrderMark::Utf16Le:
        return HoldsMarker(AsciiOfUtf16(head.sliced(2), false));
    case ByteOrderMark::Utf16Be:
        return HoldsMarker(AsciiOfUtf16(head.sliced(2), true));
    case ByteOrderMark::Utf8:
    case ByteOrderMark::None:
        break;
    }
    if (LooksLikeUnmarkedUtf16(head)) {
        QByteArray withoutNuls = head.toByteArray();
        withoutNuls.removeIf([](char c) { return c == '\0'; });
        return HoldsMarker(AsciiOfUtf16(head, NulsLeadUnits(head))) || HoldsMarker(withoutNuls);
    }
    return HoldsMarker(head);
}

bool MayBeHtmlDocument(const QString& fileName)
{
    const std::optional<QByteArray> head = ReadFileHead(fileName, kHtmlSniffLength);
    return !head || LooksLikeHtml(*head);
}

} // namespace tarvelo
