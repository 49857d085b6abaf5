#pragma once
// Failures are exceptions that carry a message text; callers use only that text.
// The classes below tell the kinds apart for tests and for the few callers that care.

#include <QByteArray>
#include <QString>
#include <exception>

namespace tarvelo {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// "'%s' は整数ではありません": a text that a whole number was required of.
class NotAWholeNumber : public Exception {
    using Exception::Exception;
};

// A link whose percent escapes cannot be decoded: an escape cut short, or one whose two
// characters are not hexadecimal digits.
class BadPercentEscape : public Exception {
    using Exception::Exception;
};

// A failed open, read or close of a document; code() is the Windows-style code (2, 3, 4, 5, ...).
class FileError : public Exception {
public:
    FileError(int code, QString message) : Exception(std::move(message)), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// "ファイル "%s" を作成できません。%s": the file to write could not be created or replaced.
class CannotCreateFile : public Exception {
    using Exception::Exception;
};
// "ファイル %s は開けません。 %s ": a file to load could not be opened.
class CannotOpenFile : public Exception {
    using Exception::Exception;
};
// "ストリームへの書き込みエラー": writing failed after the file was opened.
class WriteFailed : public Exception {
    using Exception::Exception;
};
// Bytes that are not a character of the expected encoding, or a character it has no bytes for.
class EncodingError : public Exception {
    using Exception::Exception;
};
// A page in UTF-16 without its byte-order mark, left unread: its byte order is a guess.
class UnmarkedUtf16 : public EncodingError {
    using EncodingError::EncodingError;
};
// "%s は通常のファイルではないため、処理しませんでした": a device, a pipe or a socket stands where a
// document, a sheet page or a settings file was expected.
class NotARegularFile : public Exception {
    using Exception::Exception;
};
// "%s は処理中に変更されたため、書き換えませんでした": the document changed while its job ran.
class FileChangedDuringJob : public Exception {
    using Exception::Exception;
};
// "%s に書き込めません": the settings file could not be written.
class SettingsNotSaved : public Exception {
    using Exception::Exception;
};

// The message a user is shown for an error: the text of our own errors; for the library's
// (memory, system errors and the rest) a Japanese wording, never their English text.
QString ErrorMessage(const std::exception& e);

// A message as the error box shows it: "." is added when the message is not empty and its last
// character's code is above that of "." (so after letters, digits and Japanese text, but not
// after "." or ")"). The headless command prints a job's failure the same way.
QString ErrorBoxText(const QString& message);

} // namespace tarvelo
