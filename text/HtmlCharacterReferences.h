#pragma once
// The character references of an HTML attribute value, decoded as a browser decodes them before
// it reads the value as an address: "&#45;" and "&#x2D;" (decimal or hexadecimal, the ";" may be
// left out), and the named references below. Anything else after "&" stays as written.
//
// Named references known here (the ones word processors and hand-written bills use):
//   without or with ";": amp lt gt quot nbsp copy reg yen shy middot times divide laquo raquo
//                        (also AMP LT GT QUOT COPY REG)
//   only with ";":       apos ensp emsp thinsp ndash mdash lsquo rsquo ldquo rdquo hellip bull
// As in an attribute value, a reference written without ";" is left as it is when "=" or an ASCII
// letter or digit follows it ("?a=1&copy=2" keeps "&copy=2"). A numeric reference to U+0000, a
// surrogate or beyond U+10FFFF gives U+FFFD; one to 0x80-0x9F gives the character that windows-1252
// has there.

#include <QString>
#include <QStringView>

namespace tarvelo {

QString DecodeAttributeCharacterReferences(QStringView value);

} // namespace tarvelo
