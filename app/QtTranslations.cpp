/*
 * Looks for Qt's Japanese translation file in two folders in turn and installs the first one that
 * loads.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarvelo::app {

QTranslator* InstallQtTranslations(QCoreApplication& application, const QLocale& locale)
{
    if (locale.language() != QLocale::Japanese)
        return nullptr;
    const QString folders[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
    };
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(&application);
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
        // The translator is a child of the application, so one that failed to load would otherwise
        // stay in memory until the application object goes.
        delete translator;
    }
    return nullptr;
}

} // namespace tarvelo::app
