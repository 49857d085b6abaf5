#include "files/SettingsLocation.h"

#include <QDir>

namespace tarvelo {

QString UserSettingsFolder()
{
    // The roaming application-data folder, where Windows programs keep a user's settings. Both
    // programs name it alike, so that the command finds what the window saved.
    QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty())
        appData = QDir::home().filePath(QStringLiteral("AppData/Roaming"));
    return QDir::toNativeSeparators(QDir(appData).filePath(QStringLiteral("Tarvelo")));
}

} // namespace tarvelo
