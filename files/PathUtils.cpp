#include "files/PathUtils.h"

#include <QDir>
#include <QFileInfo>

namespace tarvelo {

bool IsPathSeparator(QChar c)
{
#ifdef _WIN32
    return c == u'\\' || c == u':';
#else
    return c == u'/';
#endif
}

namespace {

// 0-based index of the last separator, or -1.
qsizetype LastSeparator(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        if (IsPathSeparator(fileName[i]))
            return i;
    }
    return -1;
}

} // namespace

QString FolderPart(const QString& fileName)
{
    return fileName.left(LastSeparator(fileName) + 1);
}

QString FileNamePart(const QString& fileName)
{
    return fileName.mid(LastSeparator(fileName) + 1);
}

QString ExtensionPart(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'.')
            return fileName.mid(i);
        if (IsPathSeparator(c))
            break;
    }
    return QString();
}

bool IsUnusableName(const QString& name)
{
    return name.isEmpty() || name.contains(QChar(u'\0'));
}

QString JoinPath(const QString& dirName, const QString& name)
{
    // A dropped root ("/" or "C:\") already ends with its separator.
    if (!dirName.isEmpty() && IsPathSeparator(dirName.back()))
        return dirName + name;
    return dirName + kPathSeparator + name;
}

QString FileNameWithoutExtension(const QString& fileName)
{
    // One pass back from the end: the extension's dot (the last one of the name), then the
    // separator before the name; the name less its extension is made once.
    const qsizetype size = fileName.size();
    qsizetype dot = size;
    qsizetype i = size - 1;
    for (; i >= 0; --i) {
        const QChar c = fileName[i];
        if (IsPathSeparator(c))
            break;
        if (c == u'.' && dot == size)
            dot = i;
    }
    return fileName.mid(i + 1, dot - (i + 1));
}

QString FullDisplayPath(const QString& fileName)
{
    // Only text work: the path is not looked up, so a name the system would spell otherwise
    // is shown as given.
    const QString absolute = QDir::isAbsolutePath(fileName) ? fileName : QFileInfo(fileName).absoluteFilePath();
    return QDir::toNativeSeparators(DisplayPath(QDir::cleanPath(absolute)));
}

} // namespace tarvelo
