# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows/cross -DCMAKE_TOOLCHAIN_FILE=tools/windows-toolchain.cmake
# tools/windows.sh does this and packs the result.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GRAVEMIRE_MINGW_TRIPLE x86_64-w64-mingw32)
# The win32 thread model: the game has one thread, and needs no winpthread beside it.
find_program(CMAKE_CXX_COMPILER NAMES ${GRAVEMIRE_MINGW_TRIPLE}-g++-win32 ${GRAVEMIRE_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${GRAVEMIRE_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_STRIP NAMES ${GRAVEMIRE_MINGW_TRIPLE}-strip)
set(CMAKE_FIND_ROOT_PATH /usr/${GRAVEMIRE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
