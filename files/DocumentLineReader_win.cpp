// The document reader's system calls on Windows.

#include "files/DocumentLineReaderPlatform.h"

#include "files/SystemErrors.h"

namespace tarvelo {

using document_reader::kBufferSize;
using document_reader::RaiseIoError;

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

void DocumentLineReader::Impl::OpenFile(const QString& fileName)
{
    if (fileName.size() > 259)
        RaiseIoError(3, fileName);
    file = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_READ, FILE_SHARE_READ,
                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        RaiseIoError(LastError(), fileName);
}

bool DocumentLineReader::Impl::CloseFile()
{
    const bool closed = ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    return closed;
}

} // namespace tarvelo
