/*
 * Turns text into a form that shows its control characters. A first pass looks for one; only when
 * it finds one does a second pass build a new string, starting from that position. Both passes ask
 * IsHiddenControl, so they agree on what counts.
 */
#include "job/ShownText.h"

namespace tarvelo {

bool IsHiddenControl(char16_t unit)
{
    if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f))
        return true;
    switch (unit) {
    case 0x061c: // ARABIC LETTER MARK
    case 0x200e: // LEFT-TO-RIGHT MARK
    case 0x200f: // RIGHT-TO-LEFT MARK
    case 0x2028: // LINE SEPARATOR
    case 0x2029: // PARAGRAPH SEPARATOR
    case 0x202a: // the embeddings and overrides, up to POP DIRECTIONAL FORMATTING
    case 0x202b:
    case 0x202c:
    case 0x202d:
    case 0x202e:
    case 0x2066: // the isolates, up to POP DIRECTIONAL ISOLATE
    case 0x2067:
    case 0x2068:
    case 0x2069:
        return true;
    default:
        return false;
    }
}

namespace {

// Testing single UTF-16 units is enough: all the listed characters lie below the surrogate range,
// so a surrogate pair is never taken for one and is copied whole.
qsizetype FirstHiddenControl(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsHiddenControl(text[i].unicode()))
            return i;
    }
    return -1;
}

// first is the index that FirstHiddenControl found, never -1; the text before it is copied in one
// piece.
QString WithStandIns(QStringView text, qsizetype first)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    QString shown;
    shown.reserve(text.size() + 16);
    shown.append(text.first(first));
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!IsHiddenControl(unit)) {
            shown.append(QChar(unit));
        } else if (unit < 0x20) {
            // A line feed, 0x0A, becomes U+240A.
            shown.append(QChar(char16_t(0x2400 + unit)));
        } else if (unit == 0x7f) {
            shown.append(QChar(char16_t(0x2421)));
        } else {
            // Four digits cover any 16-bit unit: 0x202E gives 2, 0, 2 and E, shown as "<U+202E>".
            const char16_t form[] = {u'<',
                                     u'U',
                                     u'+',
                                     hex[unit >> 12],
                                     hex[(unit >> 8) & 0xf],
                                     hex[(unit >> 4) & 0xf],
                                     hex[unit & 0xf],
                                     u'>'};
            shown.append(QStringView(form, 8));
        }
    }
    return shown;
}

} // namespace

QString ShownText(const QString& text)
{
    const qsizetype first = FirstHiddenControl(text);
    return first < 0 ? text : WithStandIns(text, first);
}

QString ShownText(QStringView text)
{
    const qsizetype first = FirstHiddenControl(text);
    return first < 0 ? text.toString() : WithStandIns(text, first);
}

} // namespace tarvelo
