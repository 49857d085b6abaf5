/*
 * Turns a system error number into a Windows error code and into a message without closing
 * punctuation. Off Windows, two separate switches map errno values, one to codes and one to fixed
 * Japanese texts; on Windows the number is passed on as it is and the system supplies the text.
 * The switches share no table, so a newly handled errno has to be considered in both.
 */
#include "common/SysErrors.h"

#include <QtGlobal>

#include <cerrno>

namespace tarvelo {

namespace {

// The system's text without the blanks, line breaks and periods at its end.
QString TrimmedDescription(QString text)
{
    qsizetype n = text.size();
    while (n > 0) {
        const QChar c = text.at(n - 1);
        // Control characters count as blanks, so "Denied.\r\n" loses its line break first, then
        // the period, and ends as "Denied"; a text made only of such characters becomes empty.
        if (c.unicode() <= 0x20 || c == QLatin1Char('.') || c == QChar(0x3002)) // 0x3002: "。"
            --n;
        else
            break;
    }
    text.truncate(n);
    return text;
}

} // namespace

#ifndef _WIN32

int WindowsErrorCode(int systemError)
{
    switch (systemError) {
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
    // EROFS has its own text here, although WindowsErrorCode folds it into code 5 together with
    // EACCES.
    case EROFS:
        return QStringLiteral("メディアは書き込み禁止になっています");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクに十分な空き領域がありません");
    case EEXIST:
        return QStringLiteral("ファイルが存在します");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("プロセスはファイルにアクセスできません。別のプロセスが使用中です");
    default:
        return TrimmedDescription(qt_error_string(systemError));
    }
}

#else

int WindowsErrorCode(int systemError)
{
    return systemError;
}

QString SystemErrorDescription(int systemError)
{
    return TrimmedDescription(qt_error_string(systemError));
}

#endif

} // namespace tarvelo
