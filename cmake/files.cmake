# Shared build rules: warnings as errors everywhere, optional sanitizers,
# and two helpers so each folder declares its library and tests in a few lines.

set(FILES_WARNINGS
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
  -Wswitch-enum -Wno-switch-default)

if(FILES_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Every program of a sanitizer build carries the leak suppressions of
  # scripts/lsan.supp, so the ones that tests and tools start with an
  # environment of their own (the window, the scenes) read them too.
  set(suppressions_file ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${suppressions_file})
  file(STRINGS ${suppressions_file} suppression_lines REGEX "^leak:")
  list(JOIN suppression_lines "\\n" suppressions)
  set(defaults_source ${CMAKE_BINARY_DIR}/sanitizer_defaults.c)
  set(defaults_object ${CMAKE_BINARY_DIR}/sanitizer_defaults.o)
  file(WRITE ${defaults_source}
    "const char* __lsan_default_suppressions(void);\n"
    "const char* __lsan_default_suppressions(void) { return \"${suppressions}\\n\"; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -c ${defaults_source} -o ${defaults_object} RESULT_VARIABLE compiled)
  if(NOT compiled EQUAL 0)
    message(FATAL_ERROR "could not compile ${defaults_source}")
  endif()
  add_link_options(${defaults_object})
endif()

# files_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder; headers are included as "folder/header.h"
# relative to the repository root layer (platform/ or src/).
function(files_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FILES_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# files_test(NAME SOURCES ... DEPS ...)
# One GoogleTest binary per library, registered with CTest test by test.
function(files_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FILES_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} files_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_LABELS)
    set(ARG_LABELS ${name})
  endif()
  # Tests find the build root (where the programs are) through
  # FILES_BINARY_DIR, and the source tree through their own __FILE__.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "FILES_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
