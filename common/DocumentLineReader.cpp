#include "common/DocumentLineReader.h"

#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/SysErrors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Path length: a Windows build refuses a path longer than 259 characters with code 3, as the
// system's own limit there. Elsewhere the system's limits apply as they are (a name or path too
// long for it fails with ENAMETOOLONG, which is also code 3), so long paths that the system
// accepts are read.
//
// Sharing: on Windows the document is opened with read sharing only, so that no other program
// can write it while it is read. Linux has no such mode; nothing is emulated there.

namespace tarvelo {

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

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

[[noreturn]] void RaiseIoError(int code, const QString& path)
{
    throw EInOutError(code, IoErrorMessage(code, path));
}

bool StartsWithUtf8Mark(const char* p, qsizetype n)
{
    return n >= 3 && quint8(p[0]) == 0xEF && quint8(p[1]) == 0xBB && quint8(p[2]) == 0xBF;
}

} // namespace

struct DocumentLineReader::Impl {
    QString path;     // as given, for the error messages
    QString fullPath; // for the encoding message
    DocumentEncoding encoding = DocumentEncoding::Ansi;
#ifdef _WIN32
    HANDLE file = INVALID_HANDLE_VALUE;
#else
    int fd = -1;
#endif
    bool open = false;
    bool atEof = false;
    std::unique_ptr<char[]> buffer{new char[kBufferSize]};
    qsizetype pos = 0;
    qsizetype len = 0;
    QByteArray pending; // a line that runs over the end of the buffer
    QByteArray withoutCr;

    // Reads the next piece of the file into the buffer, appended after `keep` bytes already
    // there. False at the end of the file.
    bool Fill(qsizetype keep = 0);
    // The system's code of a failed call, as a Windows code (see SysErrors.h).
    static int LastError();
    void CloseHandle() noexcept;
    QString Decode(QByteArrayView bytes);
};

#ifdef _WIN32

int DocumentLineReader::Impl::LastError()
{
    return int(GetLastError());
}

void DocumentLineReader::Impl::CloseHandle() noexcept
{
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

bool DocumentLineReader::Impl::Fill(qsizetype keep)
{
    if (atEof)
        return false;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.get() + keep, DWORD(kBufferSize - keep), &got, nullptr)) {
            const DWORD err = GetLastError();
            if (err == ERROR_BROKEN_PIPE)
                got = 0;
            else
                RaiseIoError(int(err), path);
        }
        if (got == 0) {
            atEof = true;
            return false;
        }
        pos = 0;
        len = keep + qsizetype(got);
        return true;
    }
}

#else

int DocumentLineReader::Impl::LastError()
{
    return WindowsErrorCode(errno);
}

void DocumentLineReader::Impl::CloseHandle() noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool DocumentLineReader::Impl::Fill(qsizetype keep)
{
    if (atEof)
        return false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get() + keep, size_t(kBufferSize - keep));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EPIPE)
                RaiseIoError(LastError(), path);
        }
        if (got <= 0) {
            atEof = true;
            return false;
        }
        pos = 0;
        len = keep + got;
        return true;
    }
}

#endif

QString DocumentLineReader::Impl::Decode(QByteArrayView bytes)
{
    // A CR not followed by LF is dropped, and a CR before LF or at the very end belongs to the
    // line end: either way no CR reaches the line.
    if (std::memchr(bytes.data(), '\r', size_t(bytes.size()))) {
        withoutCr.resize(bytes.size());
        char* end = std::remove_copy(bytes.begin(), bytes.end(), withoutCr.data(), '\r');
        withoutCr.resize(end - withoutCr.data());
        bytes = withoutCr;
    }
    if (encoding == DocumentEncoding::Utf8Bom) {
        if (std::optional<QString> text = DecodeUtf8Strict(bytes))
            return *std::move(text);
    } else {
        AnsiDecoded decoded = AnsiDecode(bytes);
        if (decoded.valid)
            return std::move(decoded.text);
    }
    throw EEncodingError(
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

void DocumentLineReader::Open(const QString& fileName)
{
    if (d->open) {
        d->CloseHandle();
        d->open = false;
    }
    d->path = fileName;
    d->fullPath = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()));
    d->encoding = DocumentEncoding::Ansi;
    d->atEof = false;
    d->pos = d->len = 0;

#ifdef _WIN32
    if (fileName.size() > 259)
        RaiseIoError(3, fileName);
    d->file = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_READ, FILE_SHARE_READ,
                          nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (d->file == INVALID_HANDLE_VALUE)
        RaiseIoError(Impl::LastError(), fileName);
#else
    const QByteArray native = QFile::encodeName(fileName);
    d->fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (d->fd < 0) {
        int code = Impl::LastError();
        if (errno == ENOENT) {
            // A missing folder on the way is a bad path (3), not a missing file (2).
            const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
            struct stat st {};
            if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                code = 3;
        }
        RaiseIoError(code, fileName);
    }
    struct stat st {};
    if (::fstat(d->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? 5 : Impl::LastError();
        d->CloseHandle();
        RaiseIoError(code, fileName);
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(d->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
#endif

    // Look for the UTF-8 mark; a read may return fewer bytes than asked.
    try {
        while (d->Fill(d->len) && d->len < 3) {}
    } catch (...) {
        d->CloseHandle();
        throw;
    }
    if (StartsWithUtf8Mark(d->buffer.get(), d->len)) {
        d->encoding = DocumentEncoding::Utf8Bom;
        d->pos = 3;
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
    bool spansBuffers = false; // the line's first bytes are in pending
    while (d->pos < d->len || d->Fill()) {
        const char* start = d->buffer.get() + d->pos;
        const qsizetype available = d->len - d->pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(available)));
        if (!lf) {
            if (!spansBuffers)
                d->pending.resize(0);
            d->pending.append(start, available);
            d->pos = d->len;
            spansBuffers = true;
            continue;
        }
        const qsizetype lineLength = lf - start;
        d->pos += lineLength + 1;
        if (!spansBuffers)
            return QByteArrayView(start, lineLength); // the usual case: no copy
        d->pending.append(start, lineLength);
        break;
    }
    return spansBuffers ? QByteArrayView(d->pending)
                        : QByteArrayView(d->buffer.get(), 0); // at the end: no bytes
}

QString DocumentLineReader::DecodeRawLine(QByteArrayView raw)
{
    return d->Decode(raw);
}

void DocumentLineReader::Close()
{
    if (!d->open)
        return;
    d->open = false;
#ifdef _WIN32
    const bool closed = ::CloseHandle(d->file);
    d->file = INVALID_HANDLE_VALUE;
#else
    const bool closed = ::close(d->fd) == 0;
    d->fd = -1;
#endif
    if (!closed)
        RaiseIoError(Impl::LastError(), d->path);
}

bool DocumentLineReader::isOpen() const
{
    return d->open;
}

DocumentEncoding DocumentLineReader::encoding() const
{
    return d->encoding;
}

} // namespace tarvelo
