// The system's errors on Windows: its own codes, described as a Japanese Windows words them.

#include "files/SystemErrors.h"

#include <QtGlobal>

namespace tarvelo {

int WindowsErrorCode(int systemError)
{
    return systemError;
}

QString SystemErrorDescription(int systemError)
{
    // The conditions a document or settings write can meet, in the wording of a Japanese system
    // whatever the language of the system at hand; the rest as the system describes them.
    switch (systemError) {
    case 2: // ERROR_FILE_NOT_FOUND
        return QStringLiteral("指定されたファイルが見つかりません");
    case 3: // ERROR_PATH_NOT_FOUND
        return QStringLiteral("指定されたパスが見つかりません");
    case 4: // ERROR_TOO_MANY_OPEN_FILES
        return QStringLiteral("システムはファイルを開くことができません");
    case 5: // ERROR_ACCESS_DENIED
        return QStringLiteral("アクセスが拒否されました");
    case 19: // ERROR_WRITE_PROTECT
        return QStringLiteral("メディアは書き込み禁止になっています");
    case 32: // ERROR_SHARING_VIOLATION
        return QStringLiteral("プロセスはファイルにアクセスできません。別のプロセスが使用中です");
    case 33: // ERROR_LOCK_VIOLATION
        return QStringLiteral("プロセスはファイルにアクセスできません。別のプロセスがファイルの一部をロックしています");
    case 80: // ERROR_FILE_EXISTS
        return QStringLiteral("ファイルが存在します");
    case 112: // ERROR_DISK_FULL
        return QStringLiteral("ディスクに十分な空き領域がありません");
    case 123: // ERROR_INVALID_NAME
        return QStringLiteral("ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています");
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return QStringLiteral("ファイル名または拡張子が長すぎます");
    default:
        return TrimmedDescription(qt_error_string(systemError));
    }
}

} // namespace tarvelo
