#include "files/LineList.h"

#include "files/AtomicFile.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "files/WholeFile.h"
#include "text/AnsiExactCodes.h"
#include "text/CodePage.h"
#include "text/Errors.h"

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

    bool operator()(QByteArray& piece)
    {
        // The mark stays even on an empty list, so that a document holding only the mark keeps
        // its bytes.
        if (!started_ && encoding_ == DocumentEncoding::Utf8Bom)
            piece.append("\xEF\xBB\xBF");
        started_ = true;
        for (; next_ < lines_.size() && piece.size() < kPieceSize; ++next_) {
            const QString& line = lines_.at(next_);
            if (encoding_ == DocumentEncoding::Utf8Bom)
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
        out[i] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    return text;
}

qsizetype CountLineFeeds(QByteArrayView bytes)
{
    qsizetype count = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end && (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))))) {
        ++count;
        ++p;
    }
    return count;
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

// expectedLines is a hint for the list's room.
QStringList SplitLines(QStringView text, qsizetype expectedLines)
{
    QStringList lines;
    lines.reserve(expectedLines);
    const QChar* p = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

} // namespace

void LineList::SaveToFile(const QString& fileName, DocumentEncoding encoding,
                          const std::optional<FileIdentity>& unchangedSince) const
{
    if (const std::optional<AtomicWriteError> failure
        = ReplaceFileContent(fileName, ContentProducer(LineEncoder(lines, encoding)), unchangedSince))
        RaiseSaveError(fileName, *failure);
}

void SaveBytesToFile(const QString& fileName, QByteArrayView bytes, const std::optional<FileIdentity>& unchangedSince)
{
    if (const std::optional<AtomicWriteError> failure = ReplaceFileContent(fileName, bytes, unchangedSince))
        RaiseSaveError(fileName, *failure);
}

void RaiseSaveError(const QString& fileName, const AtomicWriteError& failure)
{
    if (failure.stage == AtomicWriteError::Stage::Changed)
        throw EFileChanged(ChangedFileMessage(fileName));
    if (failure.stage == AtomicWriteError::Stage::Write)
        throw EWriteError(QStringLiteral("ストリームへの書き込みエラー"));
    throw EFCreateError(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                            .arg(FullPath(fileName), SystemErrorDescription(failure.systemError)));
}

void LineList::LoadFromFile(const QString& fileName)
{
    int error = 0;
    const std::optional<QByteArray> bytes = ReadWholeFile(fileName, error);
    if (!bytes && error == kNotRegularFile)
        throw ENotRegularFile(NotRegularFileMessage(fileName));
    if (!bytes) {
        // A read that fails after the open is reported in the same words as a failed open.
        throw EFOpenError(QStringLiteral("ファイル %1 は開けません。 %2 ")
                              .arg(FullPath(fileName), SystemErrorDescription(error)));
    }

    const QByteArrayView all(*bytes);
    QString text;
    if (all.startsWith("\xEF\xBB\xBF")) {
        std::optional<QString> decoded = DecodeUtf8Strict(all.sliced(3));
        if (!decoded)
            throw EEncodingError(QStringLiteral(
                "Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"));
        text = *std::move(decoded);
    } else if (all.startsWith("\xFF\xFE")) {
        text = DecodeUtf16(all.sliced(2), false);
    } else if (all.startsWith("\xFE\xFF")) {
        text = DecodeUtf16(all.sliced(2), true);
    } else {
        text = DecodeAnsiPage(all);
    }

    const qsizetype nul = text.indexOf(QChar(0));
    lines = SplitLines(nul < 0 ? QStringView(text) : QStringView(text).left(nul), CountLineFeeds(all) + 1);
}

} // namespace tarvelo
