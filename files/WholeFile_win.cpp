/*
 * Loads a disk file through one handle and returns its bytes or a ReadFailure. The kind of file
 * and its size are checked before the first read, and every way out after a successful open closes
 * the handle.
 */
#include "files/WholeFile.h"

#include <windows.h>

namespace tarvelo {

bool ReadFailure::missing() const
{
    return kind == Kind::System
           && (systemError == ERROR_FILE_NOT_FOUND || systemError == ERROR_PATH_NOT_FOUND);
}

WholeFileRead ReadWholeFile(const QString& fileName, long long maxSize)
{
    // Sharing for reading only: the open fails while another program has the file open for
    // writing, and none can open it for writing until the handle is closed.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ReadFailure{ReadFailure::Kind::System, int(GetLastError())};
    // Only disk files: a console, a pipe or a device would never end or would wait.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return ReadFailure{ReadFailure::Kind::NotRegularFile};
    }
    QByteArray bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size)) {
        if (maxSize >= 0 && size.QuadPart > maxSize) {
            CloseHandle(h);
            return ReadFailure{ReadFailure::Kind::TooLarge};
        }
        bytes.reserve(qsizetype(size.QuadPart));
    }
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
            // Taken before CloseHandle, which may replace the last error.
            const int error = int(GetLastError());
            CloseHandle(h);
            return ReadFailure{ReadFailure::Kind::System, error};
        }
        // A successful read of zero bytes is the end of the file, so an empty file gives an empty
        // array and not a failure.
        if (got == 0)
            break;
        bytes.append(chunk, qsizetype(got));
    }
    CloseHandle(h);
    return bytes;
}

} // namespace tarvelo
