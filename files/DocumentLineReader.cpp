#include "files/DocumentLineReader.h"

#include "files/DocumentLineReaderPlatform.h"

#include "files/DeclaredCharset.h"
#include "files/Utf16Detection.h"

#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "text/ByteSearch.h"
#include "text/CodePage.h"
#include "text/Errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Path length: a Windows build refuses a path longer than 259 characters with code 3, as the
// system's own limit there. Elsewhere the system's limits apply as they are (a name or path too
// long for it fails with ENAMETOOLONG, which is also code 3), so long paths that the system
// accepts are read.
//
// Sharing: on Windows the document is opened with read sharing only, so that no other program
// can write it while it is read. Linux has no such mode; nothing is emulated there.

namespace tarvelo {

using document_reader::RaiseIoError;

namespace {

QString IoErrorMessage(int code, const QString& path)
{
    switch (code) {
    case 2:
        return QStringLiteral("指定されたファイルが見つかりません");
    case 3:
        return QStringLiteral("不正なファイル名 - %1").arg(path);
    case 4:
        return QStringLiteral("開かれたファイルが多すぎます。");
    case 5:
        return QStringLiteral("ファイルへのアクセスが拒否されました");
    default:
        return QStringLiteral("I/O エラー %1").arg(code);
    }
}

} // namespace

void document_reader::RaiseIoError(int code, const QString& path)
{
    throw FileError(code, IoErrorMessage(code, DisplayPath(path)));
}

void document_reader::RaiseNotRegular(const QString& path)
{
    throw NotARegularFile(NotRegularFileMessage(path));
}

QString DocumentLineReader::Impl::Decode(QByteArrayView bytes)
{
    // A CR not followed by LF is dropped, and a CR before LF or at the very end belongs to the
    // line end: either way no CR reaches the line. The usual one, the line's last byte, is only
    // left out, so that a line of many megabytes is not copied for it.
    if (!bytes.isEmpty() && bytes.back() == '\r')
        bytes.chop(1);
    if (FindByte(bytes.data(), bytes.data() + bytes.size(), '\r')) {
        withoutCr.resize(bytes.size());
        char* end = std::remove_copy(bytes.begin(), bytes.end(), withoutCr.data(), '\r');
        withoutCr.resize(end - withoutCr.data());
        bytes = withoutCr;
    }
    if (IsUtf8(encoding)) {
        if (std::optional<QString> text = DecodeUtf8Strict(bytes))
            return *std::move(text);
    } else {
        const AnsiCodePageScope documentCodePage(codePage);
        AnsiDecoded decoded = AnsiDecode(bytes);
        if (decoded.valid)
            return std::move(decoded.text);
    }
    throw EncodingError(
        QStringLiteral("%1 には文字コードを変換できないバイト列が含まれているため、書き換えませんでした")
            .arg(fullPath));
}

DocumentLineReader::DocumentLineReader() : d(std::make_unique<Impl>())
{
}

DocumentLineReader::~DocumentLineReader()
{
    d->CloseHandle();
}

bool DocumentLineReader::Impl::FillUtf16(qsizetype keep)
{
    // Read no more than converts into the room left: a unit of two bytes takes at most three in
    // UTF-8, and a few bytes may be kept back from the read before.
    const qsizetype room = document_reader::kBufferSize - keep;
    const qsizetype rawRoom = (room - Utf16ToUtf8::MaxOutput(0)) / 3 * 2;
    char* const into = buffer + keep;
    for (;;) {
        qsizetype made = 0;
        if (!utf16Unread.isEmpty()) {
            const qsizetype take = std::min(rawRoom, utf16Unread.size());
            made = utf16->Convert(QByteArrayView(utf16Unread).first(take), into);
            utf16Unread.remove(0, take);
        } else {
            QByteArray& raw = utf16Raw;
            raw.resize(rawRoom);
            const qsizetype got = ReadRaw(raw.data(), size_t(rawRoom));
            made = got > 0 ? utf16->Convert(QByteArrayView(raw).first(got), into) : utf16->Finish(into);
            if (got == 0 && made == 0) {
                atEof = true;
                return false;
            }
        }
        if (made == 0)
            continue; // one byte of a unit: the next read completes it
        pos = 0;
        len = keep + made;
        ++fill;
        Analyse();
        return true;
    }
}

size_t DocumentLineReader::Impl::RoomAfter(qsizetype keep) const
{
    size_t room = size_t(document_reader::kBufferSize - keep);
    if (left > 0 && (long long)room > left)
        room = size_t(left);
    return room;
}

void DocumentLineReader::Open(const QString& fileName)
{
    if (d->open) {
        d->CloseHandle();
        d->open = false;
    }
    d->path = fileName;
    d->fullPath = FullDisplayPath(fileName);
    d->encoding = DocumentEncoding::Ansi;
    d->atEof = false;
    d->pos = d->len = 0;
    d->slot = 0;
    d->buffer = d->SlotBuffer(0);
    d->analyse = {};
    d->utf16.reset();
    d->utf16Unread.clear();
    d->identity.reset();
    d->left = -1;
    d->lineStart = -1;

    d->OpenFile(fileName);

    // Look for the UTF-8 mark, then for a declaration in the document's head; a read may return
    // fewer bytes than asked.
    try {
        while (d->len < kCharsetDeclarationReach && d->Fill(d->len)) {}
    } catch (...) {
        d->CloseHandle();
        throw;
    }
    d->codePage = SystemCodePage();
    d->ignoredCharset.clear();
    const QByteArrayView head(d->buffer, d->len);
    const ByteOrderMark mark = FindByteOrderMark(head);
    if (mark == ByteOrderMark::Utf8) {
        d->encoding = DocumentEncoding::Utf8Bom;
        d->pos = 3;
    } else if (mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be) {
        // What was read so far is converted first, from behind the mark on.
        const bool bigEndian = mark == ByteOrderMark::Utf16Be;
        d->encoding = bigEndian ? DocumentEncoding::Utf16Be : DocumentEncoding::Utf16Le;
        d->utf16 = std::make_unique<Utf16ToUtf8>(bigEndian);
        d->utf16Unread = head.sliced(2).toByteArray();
        d->pos = d->len = 0;
        d->atEof = false; // the end of the bytes, which the look for the mark may have met, is not
                          // the end of the text yet
        try {
            d->FillUtf16(0);
        } catch (...) {
            d->CloseHandle();
            throw;
        }
    } else if (LooksLikeUnmarkedUtf16(head)) {
        d->CloseHandle();
        throw UnmarkedUtf16(UnmarkedUtf16Message(d->fullPath));
    } else {
        const DeclaredCharset declared = FindDeclaredCharset(QByteArrayView(d->buffer, d->len));
        switch (declared.kind) {
        case DeclaredCharsetKind::ShiftJis:
            d->codePage = 932;
            break;
        case DeclaredCharsetKind::Utf8:
            d->encoding = DocumentEncoding::Utf8;
            break;
        case DeclaredCharsetKind::Unsupported:
            d->ignoredCharset = declared.label;
            break;
        case DeclaredCharsetKind::None:
            break;
        }
    }
    d->open = true;
}

bool DocumentLineReader::AtEnd()
{
    if (!d->open)
        RaiseIoError(103, d->path); // the file is not open
    return d->pos >= d->len && !d->Fill();
}

QString DocumentLineReader::ReadLine()
{
    return d->Decode(ReadRawLine());
}

QByteArrayView DocumentLineReader::ReadRawLine()
{
    if (!d->open)
        RaiseIoError(103, d->path);
    d->lineStart = -1;
    bool spansBuffers = false; // the line's first bytes are in pending
    while (d->pos < d->len || d->Fill()) {
        const char* start = d->buffer + d->pos;
        const qsizetype available = d->len - d->pos;
        const char* lf = FindByte(start, start + available, '\n');
        if (!lf) {
            if (!spansBuffers)
                d->pending.resize(0);
            d->pending.append(start, available);
            d->pos = d->len;
            spansBuffers = true;
            continue;
        }
        const qsizetype lineLength = lf - start;
        if (!spansBuffers) {
            d->lineStart = d->pos;
            d->pos += lineLength + 1;
            return QByteArrayView(start, lineLength); // the usual case: no copy
        }
        d->pos += lineLength + 1;
        d->pending.append(start, lineLength);
        break;
    }
    return spansBuffers ? QByteArrayView(d->pending) : QByteArrayView(d->buffer, 0); // at the end: no bytes
}

QString DocumentLineReader::DecodeRawLine(QByteArrayView raw)
{
    return d->Decode(raw);
}

QByteArrayView DocumentLineReader::LineAndReadAhead() const
{
    if (d->lineStart < 0)
        return {};
    return QByteArrayView(d->buffer + d->lineStart, d->len - d->lineStart);
}

void DocumentLineReader::SkipReadAhead(qsizetype bytes)
{
    Q_ASSERT(d->lineStart >= 0 && bytes >= 0 && d->pos + bytes <= d->len);
    d->pos += bytes;
    d->lineStart = -1;
}

void DocumentLineReader::Close()
{
    if (!d->open)
        return;
    d->open = false;
    const bool closed = d->CloseFile();
    if (!closed)
        RaiseIoError(Impl::LastError(), d->path);
}

void DocumentLineReader::SetBufferAnalysis(BufferAnalysis analyse)
{
    d->analyse = std::move(analyse);
    if (d->open && d->len > 0)
        d->Analyse();
}

int DocumentLineReader::BufferSlot() const
{
    return d->slot;
}

quint64 DocumentLineReader::BufferFill() const
{
    return d->fill;
}

bool DocumentLineReader::isOpen() const
{
    return d->open;
}

DocumentEncoding DocumentLineReader::encoding() const
{
    return d->encoding;
}

int DocumentLineReader::codePage() const
{
    return d->codePage;
}

QByteArray DocumentLineReader::ignoredCharset() const
{
    return d->ignoredCharset;
}

const std::optional<FileIdentity>& DocumentLineReader::identity() const
{
    return d->identity;
}

} // namespace tarvelo
