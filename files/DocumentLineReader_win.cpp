// The document reader's system calls on Windows.

#include "files/DocumentLineReaderPlatform.h"

#include "files/FileIdentityPlatform.h"
#include "files/SystemErrors.h"

namespace tarvelo {

using document_reader::RaiseIoError;
using document_reader::RaiseNotRegular;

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
    if (utf16)
        return FillUtf16(keep);
    // The caller must already have the keep bytes at the front of buffer: the new bytes go behind
    // them and pos restarts at 0, so a keep of 10 and 500 bytes read give a len of 510. When
    // nothing is read, pos and len stay as they were.
    const qsizetype got = ReadRaw(buffer + keep, RoomAfter(keep));
    if (got == 0) {
        atEof = true;
        return false;
    }
    pos = 0;
    len = keep + got;
    ++fill;
    Analyse();
    return true;
}

qsizetype DocumentLineReader::Impl::ReadRaw(char* into, size_t room)
{
    if (left == 0 || room == 0)
        return 0; // the size the file had when it was opened
    // With 100 bytes left and room for 4096, only 100 are read; a negative left sets no limit.
    if (left > 0 && (long long)room > left)
        room = size_t(left);
    DWORD got = 0;
    if (!ReadFile(file, into, DWORD(room), &got, nullptr)) {
        const DWORD err = GetLastError();
        // A pipe whose writer has closed its end counts as finished, not as failed.
        if (err != ERROR_BROKEN_PIPE)
            RaiseIoError(int(err), path);
        got = 0;
    }
    if (left > 0)
        left -= got;
    return qsizetype(got);
}

void DocumentLineReader::Impl::OpenFile(const QString& fileName)
{
    if (fileName.size() > 259)
        RaiseIoError(3, fileName);
    file = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_READ, FILE_SHARE_READ,
                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        RaiseIoError(LastError(), fileName);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle();
        RaiseNotRegular(fileName);
    }
    // Asked of the open handle, not of the path, so it describes the very file being read.
    identity = IdentityOfHandle(file);
    if (identity)
        left = identity->size;
}

bool DocumentLineReader::Impl::CloseFile()
{
    const bool closed = ::CloseHandle(file);
    // Marked closed even on failure, so that CloseHandle does not close the same handle again.
    file = INVALID_HANDLE_VALUE;
    return closed;
}

} // namespace tarvelo
