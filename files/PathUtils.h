#pragma once
// Path routines. On Windows the folder separator is "\" and the drive separator ":";
// elsewhere "/" is the only separator. The rules are chosen at build time.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace tarvelo {

#ifdef _WIN32
inline constexpr QChar kPathSeparator = u'\\';
#else
inline constexpr QChar kPathSeparator = u'/';
#endif

// True when c separates folders (or, on Windows, ends a drive part).
bool IsPathSeparator(QChar c);

// The path of name inside the folder dirName, with one separator between them (a root such as
// "/" or "C:\" already ends with its own).
QString JoinPath(const QString& dirName, const QString& name);

// Everything up to and including the last separator; empty when there is none.
QString FolderPart(const QString& fileName);
// Everything after the last separator; the whole text when there is none.
QString FileNamePart(const QString& fileName);
// Name without folder and extension: "gian" for ".../gian.htm".
QString FileNameWithoutExtension(const QString& fileName);
// From the last "." to the end, when that dot comes after the last separator; else empty.
QString ExtensionPart(const QString& fileName);

// Names as the system holds them. On POSIX systems a name is bytes, and not every name is valid
// UTF-8 (a Japanese archive unpacked there leaves names in code page 932): each byte that is not
// part of a UTF-8 character is kept in the text as one unit U+DC80 + byte, a lone surrogate that
// no valid name decodes to, so the name goes back to the system as exactly its own bytes.
// Every call that hands a path to the system goes through NativePath. On Windows names are
// UTF-16 already and these are not used.
QByteArray NativePath(const QString& path);
QString PathFromNative(QByteArrayView native);

// A path as the log shows it: a name that is not valid UTF-8 is shown decoded as code page 932
// when its bytes are characters there, else with each byte that no UTF-8 character holds as
// "%XX". Valid names come back unchanged.
QString DisplayPath(const QString& path);

// The path made absolute and clean, with the system's separators, as DisplayPath shows it: the
// form in which messages name a file.
QString FullDisplayPath(const QString& fileName);

// A name that the file system cannot be asked about: empty, or holding U+0000.
bool IsUnusableName(const QString& name);

// Something that exists and is neither a regular file nor a folder (links followed): a device,
// a pipe, a socket. Never opened to find out.
bool IsSpecialFile(const QString& fileName);

// An existing file that is not a folder (links followed). Unreadable or locked files count.
bool FileExists(const QString& fileName);
// An existing folder (links followed). A path whose attributes cannot be read for a reason
// other than "not found" counts as a folder.
bool DirectoryExists(const QString& directory);

} // namespace tarvelo
