// Names on Windows are UTF-16 already: they reach the system as they are.

#include "files/PathUtils.h"

namespace tarvelo {

QByteArray NativePath(const QString& path)
{
    return path.toUtf8();
}

QString PathFromNative(QByteArrayView native)
{
    return QString::fromUtf8(native);
}

QString DisplayPath(const QString& path)
{
    return path;
}

} // namespace tarvelo
