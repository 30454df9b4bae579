# 32-bit Windows, cross-compiled with mingw-w64 (posix thread model).
# This machine cannot execute 32-bit code: binaries build but are not run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LVX_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
