# Test executables: GoogleTest, one executable per subsystem, every test case
# registered with ctest. Widgets run on the offscreen platform.
#
# cindral_add_test(<name> SOURCES ... LIBS ... [DESKTOP <filter>])
#
# DESKTOP registers the cases the GoogleTest filter chooses a second time,
# named "X11.<suite>.<case>" and labelled "x11": each of them runs on a
# private X server with a window manager of its own (tests/support/desktop.h),
# where keys are typed as a keyboard types them and what a window manager
# sees is read from the server. A suite whose name ends in "OnX11" needs the
# server and is registered there only.
#
# (PROPERTIES takes one value per property here: a list would be split into
# further properties.)
find_package(GTest REQUIRED)
include(GoogleTest)

set(CINDRAL_TEST_DIR ${CMAKE_BINARY_DIR}/tests-bin)

function(cindral_add_test name)
  cmake_parse_arguments(T "" "DESKTOP" "SOURCES;LIBS" ${ARGN})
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
    TEST_FILTER "-*OnX11.*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 120)
  if(T_DESKTOP)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60
      TEST_PREFIX "X11."
      TEST_FILTER "${T_DESKTOP}"
      PROPERTIES ENVIRONMENT "CINDRAL_TEST_DESKTOP=x11"
                 LABELS x11
                 TIMEOUT 120)
  endif()
endfunction()
