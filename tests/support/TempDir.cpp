/*
 * Keeps fixture files under one temporary folder, which QTemporaryDir removes when the object
 * dies. The helpers that write, make folders and read resolve their relative names through path(),
 * and a file that cannot be written or read throws, so a test stops there instead of running on a
 * wrong setup.
 */
#include "support/TempDir.h"

#include "text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace tarvelo::test {

TempDir::TempDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::path(const QString& relative) const
{
    // In the system's own spelling ("\" on Windows), as a drop or a command line gives paths.
    return QDir::toNativeSeparators(relative.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + relative);
}

QString TempDir::write(const QString& relative, const QByteArray& bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // A short write fails as well. The file closes when f is destroyed on return, so the caller
    // can open the returned path at once.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture " + full.toStdString());
    return full;
}

QString TempDir::mkdir(const QString& relative) const
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QByteArray TempDir::read(const QString& relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path(relative).toStdString());
    return f.readAll();
}

QStringList TempDir::Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray Sjis(const QString& text)
{
    return TextToAnsi(text);
}

} // namespace tarvelo::test
