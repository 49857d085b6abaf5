#pragma once
// The system's errors seen as Windows error codes and Japanese descriptions, so that the
// messages read as they do on the Japanese systems the tool serves.

#include <QString>

namespace tarvelo {

// errno -> the Windows code: ENOENT 2; ENOTDIR/ENAMETOOLONG/missing folder 3; EMFILE/ENFILE 4;
// EACCES/EPERM/EISDIR/EROFS 5; anything else the errno value itself.
// On Windows the argument already is the system's code and is returned unchanged.
int WindowsErrorCode(int systemError);

// The system's description of the error in Windows' Japanese wording, without trailing
// blanks, line breaks and periods ("アクセスが拒否されました", ...). Falls back to strerror.
QString SystemErrorDescription(int systemError);

// "%s は通常のファイルではないため、処理しませんでした", naming the path in full.
QString NotRegularFileMessage(const QString& fileName);
// "%s は処理中に変更されたため、書き換えませんでした", naming the path in full.
QString ChangedFileMessage(const QString& fileName);

// The system's text without the blanks, line breaks and periods at its end.
QString TrimmedDescription(QString text);

} // namespace tarvelo
