#include "files/WholeFile.h"

#include <windows.h>

namespace tarvelo {

std::optional<QByteArray> ReadWholeFile(const QString& fileName, int& error, long long maxSize)
{
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = int(GetLastError());
        return std::nullopt;
    }
    // Only disk files: a console, a pipe or a device would never end or would wait.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        error = kNotRegularFile;
        CloseHandle(h);
        return std::nullopt;
    }
    QByteArray bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size)) {
        if (maxSize >= 0 && size.QuadPart > maxSize) {
            error = kFileTooLarge;
            CloseHandle(h);
            return std::nullopt;
        }
        bytes.reserve(qsizetype(size.QuadPart));
    }
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
            error = int(GetLastError());
            CloseHandle(h);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(chunk, qsizetype(got));
    }
    CloseHandle(h);
    return bytes;
}

} // namespace tarvelo
