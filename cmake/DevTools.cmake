# `cmake --build BUILD --target format` rewrites the C++ sources with the
# repository's .clang-format; tools/check-format.sh is the check that CI runs.
# Compile commands are exported for tools/tidy.sh.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(TAVORIN_CLANG_FORMAT clang-format)
if(TAVORIN_CLANG_FORMAT)
  file(GLOB_RECURSE tavorin_format_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
    ${PROJECT_SOURCE_DIR}/fuzz/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.h)
  add_custom_target(format
    COMMAND ${TAVORIN_CLANG_FORMAT} -i ${tavorin_format_sources}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Formatting the C++ sources with .clang-format"
    VERBATIM)
endif()
