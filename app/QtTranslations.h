#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace tarvelo::app {

// Under a Japanese locale, installs Qt's own Japanese translations ("qtbase_ja.qm", from the
// folder Qt was built to look in, else a "translations" folder beside the executable), so that
// the standard dialogs and menus speak Japanese too. Nothing happens when none is found, as in
// a build that ships without them. Returns the translator installed (owned by the application),
// or null.
QTranslator* InstallQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale());

} // namespace tarvelo::app
