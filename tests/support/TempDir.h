#pragma once
// A per-test temporary folder and small helpers to lay out fixture files in it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvelo::test {

class TempDir {
public:
    TempDir();
    // Full path of a name inside the folder, in the system's own spelling ("\\" separators on
    // Windows); the relative name may use "/" on every platform.
    QString path(const QString& relative = QString()) const;
    // Writes bytes to a file inside the folder, creating its folders.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QString mkdir(const QString& relative) const;
    QByteArray read(const QString& relative) const;
    // Every entry of a folder, hidden ones included, sorted by name: shows a leftover file.
    static QStringList Entries(const QString& folder);

private:
    QTemporaryDir dir_;
};

// Bytes of a text in code page 932 (for fixtures written in Japanese).
QByteArray Sjis(const QString& text);

} // namespace tarvelo::test
