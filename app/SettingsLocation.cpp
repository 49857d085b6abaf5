/*
 * Decides where the settings are written and read by looking at the disk, not at any stored
 * choice. The marker file is checked first, then a trial write beside the executable, then which
 * of the two settings files exist. Apart from the trial file, nothing is created here.
 */
#include "SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tarvelo::app {

namespace {
const QString kFileName = QStringLiteral("set.ini");

QString FileIn(const QString& folder)
{
    return QDir::toNativeSeparators(QFileInfo(QDir(folder), kFileName).absoluteFilePath());
}
} // namespace

bool FolderIsWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tarvelo-write-test-XXXXXX")));
    return probe.open(); // removed again when it goes
}

SettingsLocation ChooseSettingsLocation(const QString& executableFolder, const QString& userFolder)
{
    const QString besideExecutable = FileIn(executableFolder);
    const bool installed = QFileInfo::exists(QDir(executableFolder).filePath(QLatin1String(kInstalledMarker)));
    // With the marker present the trial write is skipped, as its outcome could not change the
    // choice.
    if (!installed && FolderIsWritable(executableFolder))
        return {besideExecutable, besideExecutable};
    const QString own = FileIn(userFolder);
    // Once the user's file exists this test fails, so later changes to the file beside the
    // executable no longer reach that user.
    if (!QFileInfo::exists(own) && QFileInfo::exists(besideExecutable))
        return {own, besideExecutable};
    return {own, own};
}

QString UserSettingsFolder()
{
#ifdef Q_OS_WIN
    // The roaming application-data folder, where Windows programs keep a user's settings.
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return QDir(appData).filePath(QStringLiteral("Tarvelo"));
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tarvelo"));
#endif
}

} // namespace tarvelo::app
