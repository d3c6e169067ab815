# Cross-build of the whole program for 64-bit Windows against the static Qt
# and libraries that tools/build-qt-windows.sh leaves in its cache
# (TAVORIN_WINDOWS_CACHE, default ~/.cache/tavorin-windows). Use as the
# toolchain file; it includes the plain MinGW-w64 one.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

if(NOT TAVORIN_WINDOWS_CACHE)
  if(DEFINED ENV{TAVORIN_WINDOWS_CACHE})
    set(TAVORIN_WINDOWS_CACHE $ENV{TAVORIN_WINDOWS_CACHE})
  else()
    set(TAVORIN_WINDOWS_CACHE $ENV{HOME}/.cache/tavorin-windows)
  endif()
endif()
set(TAVORIN_WINDOWS_CACHE ${TAVORIN_WINDOWS_CACHE} CACHE PATH
  "Prefix of tools/build-qt-windows.sh's cross-built Qt and libraries")
set(_tavorin_qt ${TAVORIN_WINDOWS_CACHE}/qt)
set(_tavorin_deps ${TAVORIN_WINDOWS_CACHE}/deps)

# Both prefixes are roots (so that only they and MinGW's sysroot are searched)
# and prefixes (paths under a root are not re-rooted).
list(APPEND CMAKE_FIND_ROOT_PATH ${_tavorin_qt} ${_tavorin_deps})
list(APPEND CMAKE_PREFIX_PATH ${_tavorin_qt} ${_tavorin_deps})
# Qt's host tools (moc, uic, rcc) are Debian's native ones.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# A static Qt's dependencies are imported targets found inside Qt6Config, in
# the directory that calls find_package(Qt6); a library folder added before
# that call and linking Qt would not see them unless they are global.
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)

# The libraries are static: their headers must not declare dllimport.
string(APPEND CMAKE_C_FLAGS_INIT " -DU_STATIC_IMPLEMENTATION -DLIBXML_STATIC")
string(APPEND CMAKE_CXX_FLAGS_INIT " -DU_STATIC_IMPLEMENTATION -DLIBXML_STATIC")

# The headers are included as <uchardet/uchardet.h> and the like, found in
# /usr/include on Linux: the cache's include directory stands in for it.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${_tavorin_deps}/include)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${_tavorin_deps}/include)

# pkg-config (uchardet, libxml2) reads the cache's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} ${_tavorin_deps}/lib/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

# ICU's static libraries on MinGW are libsicu*.a, which FindICU looks for
# only with MSVC. A static uc needs the data library: link ICU::data too.
set(ICU_ROOT ${_tavorin_deps})
set(ICU_UC_LIBRARY_RELEASE ${_tavorin_deps}/lib/libsicuuc.a CACHE FILEPATH "")
set(ICU_I18N_LIBRARY_RELEASE ${_tavorin_deps}/lib/libsicuin.a CACHE FILEPATH "")
set(ICU_DATA_LIBRARY_RELEASE ${_tavorin_deps}/lib/libsicudt.a CACHE FILEPATH "")

# GoogleTest is cross-built into the same cache (tools/build-qt-windows.sh
# googletest).
if(NOT GTest_DIR AND EXISTS ${_tavorin_deps}/lib/cmake/GTest)
  set(GTest_DIR ${_tavorin_deps}/lib/cmake/GTest CACHE PATH "")
endif()
