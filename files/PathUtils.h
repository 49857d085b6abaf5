#pragma once
// Path routines. On Windows the folder separator is "\" and the drive separator ":";
// elsewhere "/" is the only separator. The rules are chosen at build time.

#include <QChar>
#include <QString>

namespace tarvelo {

#ifdef _WIN32
inline constexpr QChar PathDelim = u'\\';
#else
inline constexpr QChar PathDelim = u'/';
#endif

// True when c separates folders (or, on Windows, ends a drive part).
bool IsPathSeparator(QChar c);

// The path of name inside the folder dirName, with one separator between them (a root such as
// "/" or "C:\" already ends with its own).
QString JoinPath(const QString& dirName, const QString& name);

// Everything up to and including the last separator; empty when there is none.
QString ExtractFilePath(const QString& fileName);
// Everything after the last separator; the whole text when there is none.
QString ExtractFileName(const QString& fileName);
// Name without folder and extension: "gian" for ".../gian.htm".
QString ExtractFileNameOnly(const QString& fileName);
// From the last "." to the end, when that dot comes after the last separator; else empty.
QString ExtractFileExt(const QString& fileName);

// A name that the file system cannot be asked about: empty, or holding U+0000.
bool IsUnusableName(const QString& name);

// An existing file that is not a folder (links followed). Unreadable or locked files count.
bool FileExists(const QString& fileName);
// An existing folder (links followed). A path whose attributes cannot be read for a reason
// other than "not found" counts as a folder.
bool DirectoryExists(const QString& directory);

} // namespace tarvelo
