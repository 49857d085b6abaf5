#include "UiFont.h"

#include <QFontDatabase>

namespace tarvelo::app {

namespace {
const QString kDesignedFamily = QStringLiteral("Tahoma");
constexpr int kDesignedPixelSize = 11;

// Proportional Japanese gothic (sans-serif) faces, the closest in look to the designed face first.
const char* const kJapaneseSansFaces[] = {
    "Meiryo UI",          "Yu Gothic UI", "MS UI Gothic", "IPAPGothic",  "Noto Sans CJK JP", "Noto Sans JP",
    "Source Han Sans JP", "VL PGothic",   "TakaoPGothic", "IPAexGothic", "IPAGothic",        "VL Gothic",
};
} // namespace

QString PickUiFontFamily(const QStringList& installed, const QStringList& japaneseCapable)
{
    if (installed.contains(kDesignedFamily, Qt::CaseInsensitive))
        return kDesignedFamily;
    for (const char* face : kJapaneseSansFaces) {
        const QString family = QString::fromLatin1(face);
        if (japaneseCapable.contains(family, Qt::CaseInsensitive))
            return family;
    }
    // Any other face that writes Japanese, a gothic one before a Mincho (serif) one.
    for (const QString& family : japaneseCapable)
        if (!family.contains(u"Mincho", Qt::CaseInsensitive)
            && !family.contains(u"Serif", Qt::CaseInsensitive) && !family.contains(u"明朝"))
            return family;
    if (!japaneseCapable.isEmpty())
        return japaneseCapable.first();
    return kDesignedFamily;
}

QFont UiFont()
{
    QFont font(PickUiFontFamily(QFontDatabase::families(), QFontDatabase::families(QFontDatabase::Japanese)));
    font.setPixelSize(kDesignedPixelSize);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace tarvelo::app
