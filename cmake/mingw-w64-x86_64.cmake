# Cross-building the Windows console editions (quib.exe, quibos2.exe) with
# Debian's mingw-w64:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-windows -j4
#
# Bison and the other build tools run on the host; the programs and tests
# that are built run on Windows, or here under wine (the emulator below).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUIB_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which GCC 12's win32
# model lacks. The interpreter has one thread, and everything is linked
# statically, so the programs still import only the system's DLLs.
set(CMAKE_C_COMPILER ${QUIB_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIB_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIB_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUIB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUIB_WINE NAMES wine wine64)
if(QUIB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUIB_WINE})
endif()
