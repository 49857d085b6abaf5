/*
 * Names the user's settings folder under Qt's generic configuration location, without creating it.
 */
#include "files/SettingsLocation.h"

#include <QDir>
#include <QStandardPaths>

namespace tarvelo {

QString UserSettingsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tarvelo"));
}

} // namespace tarvelo
