#pragma once
// The identity of a file already open, for the reader and the replacement of each platform.

#include "files/FileIdentity.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tarvelo {

#ifdef _WIN32
// From an open handle; nullopt when the system cannot tell.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle);
#else
FileIdentity IdentityFromStat(const struct stat& st);
#endif

} // namespace tarvelo
