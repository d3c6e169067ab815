# Cross-build for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread and
# std::mutex need). Test executables run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVORIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVORIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC takes every function on PE to bind locally, a template's COMDAT copy
# too, so interprocedural register allocation lets a caller keep values in
# registers that its own file's copy of a callee leaves alone; the linker then
# keeps one copy for the whole program, perhaps another file's that uses
# them. Qt's QRandomGenerator::_fillRange lost its buffer pointer (r9) so in
# every QTemporaryFile name. Off for everything built for Windows: this tree,
# and Qt and the libraries (tools/build-qt-windows.sh reads this line).
set(TAVORIN_MINGW_FLAGS "-fno-ipa-ra")
set(CMAKE_C_FLAGS_INIT "${TAVORIN_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${TAVORIN_MINGW_FLAGS}")

# libgcc, libstdc++ and winpthread linked in, so that every executable needs
# only the system's own DLLs and runs from any directory.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs the 64-bit loader outside PATH; "wine" would also look for
# the 32-bit one and complain. Each build directory gets its own quiet prefix.
find_program(TAVORIN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TAVORIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
    ${TAVORIN_WINE})
endif()
