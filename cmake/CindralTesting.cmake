# Test executables: GoogleTest, one executable per subsystem, every test case
# registered with ctest. Widgets run on the offscreen platform.
find_package(GTest REQUIRED)
include(GoogleTest)

set(CINDRAL_TEST_DIR ${CMAKE_BINARY_DIR}/tests-bin)

function(cindral_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE cindral_testsupport ${T_LIBS})
  target_precompile_headers(${name} REUSE_FROM cindral_testsupport)
  # The moc output of a test program is mostly empty: loading the
  # precompiled header would cost it more than it saves.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CINDRAL_TEST_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CINDRAL_APP_DIR=${CINDRAL_APP_DIR}"
               TIMEOUT 120)
endfunction()
