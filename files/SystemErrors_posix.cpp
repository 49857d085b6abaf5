// The system's errors on POSIX systems, mapped to the Windows codes and wording.

#include "files/SystemErrors.h"


#include <cerrno>
#include <cstring>

namespace tarvelo {

// Folds several errno values into one Windows code, so the errno cannot be recovered from the
// result. A caller that also wants the description has to keep the errno and pass that on.
int WindowsErrorCode(int systemError)
{
    switch (systemError) {
    // Gives 2 whatever part of the path was missing; code 3 for a missing folder needs the caller
    // to pass ENOTDIR, as ReadWholeFile arranges on POSIX systems.
    case ENOENT:
        return 2; // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3; // ERROR_PATH_NOT_FOUND
    case EMFILE:
    case ENFILE:
        return 4; // ERROR_TOO_MANY_OPEN_FILES
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5; // ERROR_ACCESS_DENIED
    default:
        return systemError;
    }
}

// Chooses by the errno itself and not by WindowsErrorCode, which merges conditions worded apart
// here: ENOTDIR and ENAMETOOLONG share code 3 but have different texts, and EROFS has code 5 but
// speaks of write-protected media.
QString SystemErrorDescription(int systemError)
{
    // Windows' Japanese wording for the conditions a document or settings write can meet.
    switch (systemError) {
    case ENOENT:
        return QStringLiteral("指定されたファイルが見つかりません");
    case ENOTDIR:
        return QStringLiteral("指定されたパスが見つかりません");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名または拡張子が長すぎます");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("システムはファイルを開くことができません");
    case EACCES:
    case EPERM:
    case EISDIR:
        return QStringLiteral("アクセスが拒否されました");
    case EROFS:
        return QStringLiteral("メディアは書き込み禁止になっています");
    case ENOSPC:
    // A used-up quota reads as a full disk, although the disk itself may have room.
    case EDQUOT:
        return QStringLiteral("ディスクに十分な空き領域がありません");
    case EEXIST:
        return QStringLiteral("ファイルが存在します");
    case EBUSY:
    // Writing to a program file that is being executed gives ETXTBSY, hence the wording for a file
    // in use.
    case ETXTBSY:
        return QStringLiteral("プロセスはファイルにアクセスできません。別のプロセスが使用中です");
    case ENOMEM:
        return QStringLiteral("このコマンドを実行するのに十分な記憶域がありません");
    case EAGAIN:
        return QStringLiteral("リソースが一時的に利用できません");
    case EIO:
        return QStringLiteral("I/O デバイス エラーが発生したため、要求を実行できませんでした");
    case EFBIG:
        return QStringLiteral("ファイルのサイズが大きすぎます");
    case ELOOP:
        return QStringLiteral("シンボリック リンクを解決できません");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("デバイスの準備ができていません");
    case ETIMEDOUT:
        return QStringLiteral("タイムアウト期間が経過しました");
    case EXDEV:
        return QStringLiteral("システムはファイルを別のディスク ドライブに移動できません");
    case ENOTEMPTY:
        return QStringLiteral("ディレクトリが空ではありません");
    case EINVAL:
        return QStringLiteral("パラメーターが間違っています");
    case EBADF:
        return QStringLiteral("ハンドルが無効です");
    case ESTALE:
        return QStringLiteral("指定されたネットワーク リソースまたはデバイスは利用できません");
    // The number shown is the raw errno, the same one WindowsErrorCode returns for values it does
    // not list.
    default:
        // The system's own text is English here: the code is shown instead.
        return QStringLiteral("システム エラー %1").arg(systemError);
    }
}

} // namespace tarvelo
