include(GoogleTest)

# Off: one CTest entry per test executable, for a build whose every process
# start is dear (the Windows core under Wine).
option(TAVORIN_DISCOVER "One CTest entry per test" ON)

# A Windows build's tests run under Wine, which passes no QT_* variable to
# the program but turns WINEQT_X into QT_X. There offscreen Qt finds no fonts
# unless told where, and QTest writes to the debugger unless told otherwise;
# Wine garbles a non-ASCII command line under a locale the machine lacks.
set(TAVORIN_WINE_FONTDIR /usr/share/fonts/opentype/ipafont-gothic CACHE PATH
  "Fonts for offscreen Qt under Wine (fonts-ipafont-gothic)")
set(TAVORIN_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
if(WIN32 AND CMAKE_CROSSCOMPILING)
  list(APPEND TAVORIN_TEST_ENVIRONMENT "WINEQT_QPA_PLATFORM=offscreen"
    "WINEQT_QPA_FONTDIR=${TAVORIN_WINE_FONTDIR}" "WINEQT_FORCE_STDERR_LOGGING=1" "LANG=C.UTF-8")
endif()

# tavorin_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI])
# One executable per test folder; GUI tests get the offscreen platform and a
# QApplication from tests/support. Each test of the executable is its own
# CTest entry, named <name>.<Suite>.<Test>, so that ctest -j spreads them and
# -R picks one. The list is read when ctest runs (PRE_TEST), through
# CMAKE_CROSSCOMPILING_EMULATOR where there is one, so a cross build needs
# no emulator at build time.
function(tavorin_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE tavorin_flags ${T_LIBS} GTest::gtest)
  # Shared helpers are included as "support/…" from every test folder.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Fixture files live in tests/data/, found from the source tree.
  target_compile_definitions(${T_NAME} PRIVATE
    TAVORIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  if(T_GUI)
    target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/GuiTestMain.cpp)
    target_link_libraries(${T_NAME} PRIVATE tavorin_test_support)
    # A static Qt links only the windows platform plugin; the tests run offscreen.
    if(WIN32)
      qt_import_plugins(${T_NAME} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  if(TAVORIN_DISCOVER)
    gtest_discover_tests(${T_NAME}
      TEST_PREFIX "${T_NAME}."
      NO_PRETTY_VALUES
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      # A hang fails its own test in minutes, not the whole run at its end.
      PROPERTIES ENVIRONMENT "${TAVORIN_TEST_ENVIRONMENT}" TIMEOUT 300)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${TAVORIN_TEST_ENVIRONMENT}")
  endif()
endfunction()
