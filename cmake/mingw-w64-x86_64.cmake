# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads variant, which
# has std::thread and std::mutex). Test programs run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVELO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVELO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVELO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVELO_MINGW_PREFIX}-windres)
set(CMAKE_AR ${TARVELO_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARVELO_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and the prefixes given in CMAKE_PREFIX_PATH;
# programs (moc, rcc, the host tools) from the build machine.
# TARVELO_WIN_DEPS (environment) is the prefix of the Windows builds of Qt, libcurl and
# GoogleTest made by scripts/windows-deps.sh.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVELO_MINGW_PREFIX})
if(DEFINED ENV{TARVELO_WIN_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TARVELO_WIN_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine64)
endif()
