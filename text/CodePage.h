#pragma once
// The ANSI code page: by default the system's, 932 (Windows Shift_JIS with the NEC and IBM
// extensions) on every platform but Windows, where it is what the system reports; a document that
// declares code page 932 is converted with 932 wherever it is read (AnsiCodePageScope). Conversions go through ICU's
// "windows-31j" converter, which decodes and encodes as Windows does for code page 932
// (CodePage_posix.cpp); on Windows through the system's own MultiByteToWideChar and
// WideCharToMultiByte (CodePage_win.cpp), which define that behaviour.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace tarvelo {

// The code page of the machine: 932 everywhere but on Windows, where the system reports it.
int SystemCodePage();
// Makes SystemCodePage() answer codePage from now on (0: the machine's again), so that tests can
// show what a machine set to another language does.
void ReplaceSystemCodePage(int codePage);

// The code page the conversions below use on the calling thread: the system's, unless an
// AnsiCodePageScope on this thread says otherwise (a document that declares code page 932 on a
// machine of another code page).
int AnsiCodePage();
class AnsiCodePageScope {
public:
    explicit AnsiCodePageScope(int codePage);
    ~AnsiCodePageScope();
    AnsiCodePageScope(const AnsiCodePageScope&) = delete;
    AnsiCodePageScope& operator=(const AnsiCodePageScope&) = delete;

private:
    int previous_;
};

struct AnsiDecoded {
    QString text;      // every invalid sequence replaced by the code page's substitute
    bool valid = true; // false when some byte sequence is not a character of the code page
};

// Bytes to text; never fails. Safe to call from several threads at once.
AnsiDecoded AnsiDecode(QByteArrayView bytes);
inline QString AnsiToText(QByteArrayView bytes)
{
    return AnsiDecode(bytes).text;
}

// Text to bytes: a character the code page lacks becomes its best-fit or default character.
QByteArray TextToAnsi(QStringView text);
// The same, appended to out (for writers that build one buffer from many lines).
void AppendTextAsAnsi(QByteArray& out, QStringView text);

// Text through the code page and back: what a document in that code page could hold.
QString AnsiRoundTrip(QStringView text);
// The same; an ASCII text comes back as it is, without a copy.
QString AnsiRoundTrip(const QString& text);

// The bytes that begin a character of two or more bytes in the code page (its lead bytes).
std::array<bool, 256> AnsiLeadBytes();
// The most bytes one character of the code page takes.
int AnsiMaxCharSize();

// Strict UTF-8: nullopt for ill-formed input (stray continuation, truncated or overlong
// sequence, encoded surrogate).
std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes);

} // namespace tarvelo
