#pragma once
// Whether the test runs under Wine rather than on Windows itself: a few of Windows' own
// conversions (best-fit characters of code page 932) are missing from Wine's tables, and the
// tests that hold the program to Windows' behaviour in those cases say so.

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvelo::test {

inline bool UnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace tarvelo::test
