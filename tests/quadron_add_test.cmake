# SPDX-License-Identifier: MIT
# How every test is declared: each case, or each table of cases, with the labels that
# ctest -L selects by and a timeout of its own. The labels:
#   unit      one part of the program at a time, on the headless backend
#   scenario  whole runs: the title, games and the table, by keys or a controller
#   faults    the result file on a disk, file system or storage that misbehaves
#   fuzz      the result file's fuzz target
#   window    the real program in a window under a private X server
#   wayland   the real program on a Wayland compositor of its own
#   web       the browser edition in headless Chromium
#   windows   the Windows edition under Wine
#   install   what make install puts in place, and the launcher
#   package   the Debian package, the release's version and the licences
include_guard(GLOBAL)

# quadron_add_test(NAME NAME COMMAND COMMAND... LABELS LABEL... TIMEOUT SECONDS
#                  [CASES CASE...] [SKIP_RETURN_CODE CODE] [ENVIRONMENT NAME=VALUE...]
#                  [ENVIRONMENT_MODIFICATION NAME=OP:VALUE...] [PROPERTIES PROPERTY VALUE...])
# With CASES, a test for each case, @CASE@ in NAME and COMMAND standing for its name.
# SKIP_RETURN_CODE: the exit code by which the case says it was skipped (77, where
# what it needs is missing). PROPERTIES: other test properties, each of one value.
function(quadron_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT;SKIP_RETURN_CODE"
    "COMMAND;CASES;LABELS;ENVIRONMENT;ENVIRONMENT_MODIFICATION;PROPERTIES")
  if(NOT arg_NAME OR NOT arg_COMMAND OR NOT arg_LABELS OR NOT arg_TIMEOUT OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quadron_add_test needs NAME, COMMAND, LABELS and TIMEOUT (and nothing else): ${ARGV}")
  endif()
  # Without CASES, one test: its name and command as given.
  if(NOT DEFINED arg_CASES AND NOT "CASES" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    set(arg_CASES @CASE@)
  endif()
  foreach(case IN LISTS arg_CASES)
    string(REPLACE "@CASE@" "${case}" name "${arg_NAME}")
    string(REPLACE "@CASE@" "${case}" command "${arg_COMMAND}")
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT} ${arg_PROPERTIES})
    foreach(property SKIP_RETURN_CODE ENVIRONMENT ENVIRONMENT_MODIFICATION)
      if(DEFINED arg_${property})
        set_tests_properties(${name} PROPERTIES ${property} "${arg_${property}}")
      endif()
    endforeach()
  endforeach()
endfunction()

# quadron_add_gtest(TARGET SOURCES SOURCE... LIBRARIES LIBRARY... LABELS LABEL...
#                   TIMEOUT SECONDS [SCENARIOS SUITE...])
# A GoogleTest program, each of its cases a test of ctest's; the cases of the suites
# named as SCENARIOS are labelled scenario instead.
function(quadron_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;SCENARIOS")
  if(NOT arg_SOURCES OR NOT arg_LABELS OR NOT arg_TIMEOUT OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quadron_add_gtest needs SOURCES, LABELS and TIMEOUT (and nothing else): ${ARGV}")
  endif()
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  if(arg_SCENARIOS)
    list(TRANSFORM arg_SCENARIOS APPEND ".*")
    list(JOIN arg_SCENARIOS ":" scenarios)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30 TEST_FILTER "${scenarios}"
      TEST_LIST ${target}_scenarios PROPERTIES LABELS scenario TIMEOUT ${arg_TIMEOUT})
    set(filter TEST_FILTER "-${scenarios}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30 ${filter}
    PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT})
endfunction()
