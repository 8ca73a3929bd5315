# Cross-builds MOXEL for 64-bit Windows with MinGW-w64 (POSIX threads, for std::thread):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs are linked statically, so they need no DLL beyond Windows' own. Where Wine is
# installed, tests run the programs under it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(moxel_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${moxel_mingw}-gcc-posix ${moxel_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${moxel_mingw}-g++-posix ${moxel_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${moxel_mingw}-windres windres REQUIRED)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# -static does not reach a library CMake finds by its path (zlib's, by find_package): zlib's
# archive is looked for, or the programs would need its DLL, which Windows lacks. A build tree
# configured before may have kept the DLL's import library: it is looked for again.
set(ZLIB_USE_STATIC_LIBS ON)
if(ZLIB_LIBRARY_RELEASE MATCHES "\\.dll\\.a$")
  unset(ZLIB_LIBRARY_RELEASE CACHE)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${moxel_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(moxel_wine NAMES wine)
if(moxel_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${moxel_wine})
endif()
