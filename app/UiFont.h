#pragma once
// The window's font: "Tahoma" at 11 pixels (8 points at 96 dots per inch) where that face is
// installed; elsewhere the nearest sans-serif face with Japanese glyphs, so that no Japanese
// text shows as empty boxes.

#include <QFont>
#include <QString>
#include <QStringList>

namespace tarvelo::app {

// "Tahoma" when installed; else the first installed face of a list of sans-serif faces known
// to carry Japanese glyphs; else the first face that can write Japanese; else "Tahoma", which
// leaves the choice to the font matcher.
QString PickUiFontFamily(const QStringList& installed, const QStringList& japaneseCapable);

// The face above, 11 pixels high, regular, with a sans-serif hint for the matcher.
QFont UiFont();

} // namespace tarvelo::app
