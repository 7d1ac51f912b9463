# Shared part of the mingw-w64 toolchain files; PARCELO_MINGW_TRIPLE is set by the caller.
set(CMAKE_C_COMPILER   ${PARCELO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PARCELO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${PARCELO_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PARCELO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every .exe must run alone: no libstdc++, libgcc, winpthread or zlib DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
