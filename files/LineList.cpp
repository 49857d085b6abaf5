/*
 * Turns a document's bytes into lines of text and lines back into bytes. Loading reads the whole
 * file, picks the decoding by byte order mark, then by the look of unmarked UTF-16, then by the
 * charset the page declares, and cuts the text at its line breaks. Saving encodes the lines piece
 * by piece for ReplaceFileContent, which can be given the identity the file must still have.
 * Failures in either direction leave as exceptions. The line ends read are not kept: SaveToFile
 * ends each line with CR LF.
 */
#include "files/LineList.h"

#include "files/Utf16Detection.h"

#include "files/AtomicFile.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "files/WholeFile.h"
#include "text/AnsiExactCodes.h"
#include "text/ByteSearch.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/Utf16.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace tarvelo {

namespace {

QString FullPath(const QString& fileName)
{
    return FullDisplayPath(fileName);
}

// The lines as the file's bytes, made a piece at a time so that a large document is never held
// twice in memory (once as lines, once as bytes).
class LineEncoder {
public:
    LineEncoder(const QStringList& lines, DocumentEncoding encoding) : lines_(lines), encoding_(encoding) {}

    // Appends the next piece and tells whether lines remain. A false answer can still come with
    // bytes (the last lines, or the mark alone), so the caller must use the piece before it stops.
    // It must also empty the piece between calls: a full one takes no line, and the answer would
    // stay true.
    bool operator()(QByteArray& piece)
    {
        // The mark stays even on an empty list, so that a document holding only the mark keeps
        // its bytes.
        if (!started_) {
            if (encoding_ == DocumentEncoding::Utf8Bom)
                piece.append("\xEF\xBB\xBF");
            else if (IsUtf16(encoding_))
                AppendUtf16(u"\uFEFF", encoding_ == DocumentEncoding::Utf16Be, piece);
        }
        started_ = true;
        // The size is tested before a line is added, so a piece can pass kPieceSize by one line,
        // but no line is split between pieces.
        for (; next_ < lines_.size() && piece.size() < kPieceSize; ++next_) {
            const QString& line = lines_.at(next_);
            if (IsUtf16(encoding_)) {
                AppendUtf16(line, encoding_ == DocumentEncoding::Utf16Be, piece);
                AppendUtf16(u"\r\n", encoding_ == DocumentEncoding::Utf16Be, piece);
                continue;
            }
            if (IsUtf8(encoding_))
                piece.append(line.toUtf8());
            else
                AppendTextAsAnsi(piece, line);
            piece.append("\r\n", 2);
        }
        return next_ < lines_.size();
    }

private:
    static constexpr qsizetype kPieceSize = 256 * 1024;
    const QStringList& lines_;
    DocumentEncoding encoding_;
    qsizetype next_ = 0;
    bool started_ = false;
};

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2; // an odd last byte is no character
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const quint8*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const quint8 a = in[2 * i], b = in[2 * i + 1];
        // The bytes 30 42 give U+3042 in big endian and U+4230 in little endian; surrogates pass
        // through unchecked.
        out[i] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    return text;
}

// A page in the ANSI code page. Most pages decode exactly, code by code, and the table decodes
// them without the converter; the others go through the converter, substitutes and all.
QString DecodeAnsiPage(QByteArrayView bytes)
{
    if (const AnsiExactCodes* codes = AnsiExactCodes::System(); codes && codes->IsExact(bytes)) {
        QString text;
        codes->AppendDecoded(bytes, text);
        return text;
    }
    return AnsiDecode(bytes).text;
}

// Calls take(start, length) for each line of text, in order.
template <typename Take> void ForEachLine(QStringView text, Take take)
{
    const QChar* p = text.data();
    const qsizetype n = text.size();
    const auto nextBreak = [&](qsizetype from) { return FindEitherUnit(text, from, u'\r', u'\n'); };
    qsizetype start = 0;
    for (qsizetype i = nextBreak(0); i < n; i = nextBreak(i + 1)) {
        take(start, i - start);
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line, but a break at the end starts none: "a", CR LF, LF, "b"
    // gives "a", an empty line and "b", while "a", CR LF gives only "a".
    if (start < n)
        take(start, n - start);
}

} // namespace

void LineList::SaveToFile(const QString& fileName, DocumentEncoding encoding,
                          const std::optional<FileIdentity>& unchangedSince) const
{
    if (const std::optional<AtomicWriteError> failure
        = ReplaceFileContent(fileName, ContentProducer(LineEncoder(lines, encoding)), unchangedSince))
        RaiseSaveError(fileName, *failure);
}

void SaveBytesToFile(const QString& fileName, QByteArrayView bytes,
                     const std::optional<FileIdentity>& unchangedSince)
{
    if (const std::optional<AtomicWriteError> failure = ReplaceFileContent(fileName, bytes, unchangedSince))
        RaiseSaveError(fileName, *failure);
}

// Does not return: a stage other than Changed and Write is reported as a file that cannot be
// created, with the system's reason.
void RaiseSaveError(const QString& fileName, const AtomicWriteError& failure)
{
    if (failure.stage == AtomicWriteError::Stage::Changed)
        throw FileChangedDuringJob(ChangedFileMessage(fileName));
    if (failure.stage == AtomicWriteError::Stage::Write)
        throw WriteFailed(QStringLiteral("ストリームへの書き込みエラー"));
    throw CannotCreateFile(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                               .arg(FullPath(fileName), SystemErrorDescription(failure.systemError)));
}

QString LoadTextFile(const QString& fileName, TextFileEncoding* encoding)
{
    // Reset before the read, so that a throw leaves no values from an earlier file.
    if (encoding)
        *encoding = {};
    const WholeFileRead read = ReadWholeFile(fileName);
    if (!read && read.failure().kind == ReadFailure::Kind::NotRegularFile)
        throw NotARegularFile(NotRegularFileMessage(fileName));
    if (!read) {
        // A read that fails after the open is reported in the same words as a failed open.
        throw CannotOpenFile(
            QStringLiteral("ファイル %1 は開けません。 %2 ")
                .arg(FullPath(fileName), SystemErrorDescription(read.failure().systemError)));
    }

    const QByteArrayView all(read.bytes());
    QString text;
    if (encoding) {
        const ByteOrderMark mark = FindByteOrderMark(all);
        encoding->marked = mark != ByteOrderMark::None;
        encoding->utf16 = mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be;
        encoding->codePage = SystemCodePage();
    }
    if (all.startsWith("\xEF\xBB\xBF")) {
        // Strict, so that invalid bytes end the load instead of turning into substitutes that a
        // later save would write.
        std::optional<QString> decoded = DecodeUtf8Strict(all.sliced(3));
        if (!decoded)
            throw EncodingError(QStringLiteral(
                "Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"));
        text = *std::move(decoded);
    } else if (all.startsWith("\xFF\xFE")) {
        text = DecodeUtf16(all.sliced(2), false);
    } else if (all.startsWith("\xFE\xFF")) {
        text = DecodeUtf16(all.sliced(2), true);
    } else if (LooksLikeUnmarkedUtf16(all)) {
        throw UnmarkedUtf16(UnmarkedUtf16Message(FullPath(fileName)));
    } else {
        // Without a mark, as a document is read: in the encoding the page declares.
        const DeclaredCharset declared = FindDeclaredCharset(all);
        // A page that declares UTF-8 also gets the system code page here, so a caller must look at
        // charset before it relies on codePage.
        const int codePage = declared.kind == DeclaredCharsetKind::ShiftJis ? 932 : SystemCodePage();
        if (encoding) {
            encoding->charset = declared;
            encoding->codePage = codePage;
        }
        if (declared.kind == DeclaredCharsetKind::Utf8) {
            std::optional<QString> decoded = DecodeUtf8Strict(all);
            if (!decoded)
                throw EncodingError(QStringLiteral(
                    "Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"));
            text = *std::move(decoded);
        } else {
            // DecodeAnsiPage takes no code page of its own, so the scope has to be set before the
            // call and live until it is done.
            const AnsiCodePageScope pageCodePage(codePage);
            text = DecodeAnsiPage(all);
        }
    }
    // Done after all the decodings, so in each of them the text ends before its first null
    // character.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    return text;
}

void SplitLineViews(QStringView text, QList<QStringView>& lines)
{
    // The views appended below point into the caller's text, which must outlive them unchanged;
    // views from an earlier call are dropped.
    lines.resize(0);
    ForEachLine(text, [&](qsizetype start, qsizetype length) { lines.append(text.sliced(start, length)); });
}

void LineList::LoadFromFile(const QString& fileName)
{
    // The lines are gathered in a separate list, so a load that throws leaves the present ones as
    // they were.
    const QString text = LoadTextFile(fileName);
    QStringList split;
    ForEachLine(text, [&](qsizetype start, qsizetype length) { split.append(text.sliced(start, length)); });
    lines = std::move(split);
}

} // namespace tarvelo
