# kep_add_test_suite(NAME LABEL <label> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per subsystem; every test case is registered with CTest under the label.
# The suite is built by "all" even in a folder left out of it (bench/ in a sanitized build).
# Under clang every test source takes GoogleTest, GoogleMock and the common standard headers from
# one precompiled header shared by all suites: they are most of a test file's compile time. GCC's
# precompiled headers load slower than it parses them.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/SharedPch.cmake)

if(KEP_SHARED_PCH)
  kep_shared_pch_target(kep_test_pch HEADERS <gtest/gtest.h> <gmock/gmock.h>
                        LIBS GTest::gtest GTest::gmock)
endif()

function(kep_add_test_suite name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL OFF)
  if(KEP_SHARED_PCH)
    target_precompile_headers(${name} REUSE_FROM kep_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_testing GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    KEP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KEP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
    # No test's windows reach a developer's screen, and no modal dialog waits there for a user.
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;KEP_NO_DISPLAY=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
