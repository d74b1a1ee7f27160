# 32-bit plugin: Debian's mingw-w64 with the posix thread model (std::thread, std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORLIX_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${ORLIX_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORLIX_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${ORLIX_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ORLIX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(ORLIX_PLUGIN_SUFFIX .wlx)
# Both plugins must round alike: SSE2 doubles, never the x87 unit's extended precision, so that a
# colour blend or a measure is the same bit for bit in the 32-bit build as in the 64-bit one.
# Windows keeps a 32-bit stack aligned to 4 bytes only: a function that needs 16 for SSE realigns.
set(ORLIX_I686_FLAGS "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_C_FLAGS_INIT "${ORLIX_I686_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ORLIX_I686_FLAGS}")
