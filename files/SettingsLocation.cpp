/*
 * Works out where set.ini lives: beside the executable when that folder is writable and holds no
 * installed marker, else in the user's folder. ChooseSettingsLocation returns two paths, which
 * differ only while the user's folder has no set.ini and the executable's folder has one.
 */
#include "files/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tarvelo {

namespace {

QString SettingsFileIn(const QString& folder)
{
    return QDir::toNativeSeparators(QFileInfo(QDir(folder), QStringLiteral("set.ini")).absoluteFilePath());
}

} // namespace

bool FolderIsWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // Creating a real file asks the system itself, where permission bits alone may mislead; the
    // X's are replaced to make the name unique.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tarvelo-write-test-XXXXXX")));
    return probe.open(); // removed again when it goes
}

ProgramFolders ProgramFolders::OfThisProgram()
{
    return {QCoreApplication::applicationDirPath(), UserSettingsFolder(), {}};
}

SettingsLocation ChooseSettingsLocation(const ProgramFolders& program)
{
    const QString besideExecutable = SettingsFileIn(program.executableFolder);
    // Without a user folder there is no alternative, so writability is not even tested.
    if (program.userFolder.isEmpty())
        return {besideExecutable, besideExecutable};
    const bool installed
        = QFileInfo::exists(QDir(program.executableFolder).filePath(QLatin1String(kInstalledMarker)));
    // A canWrite that is set replaces the probe, and then no test file is created here.
    const bool writable = program.canWrite ? program.canWrite(program.executableFolder)
                                           : FolderIsWritable(program.executableFolder);
    if (!installed && writable)
        return {besideExecutable, besideExecutable};
    const QString own = SettingsFileIn(program.userFolder);
    if (!QFileInfo::exists(own) && QFileInfo::exists(besideExecutable))
        return {own, besideExecutable};
    return {own, own};
}

} // namespace tarvelo
