# SPDX-License-Identifier: MIT
# The headless tests of the Windows edition, cross-built with MinGW-w64 and run under
# Wine: the unit and scenario tests of tests/CMakeLists.txt's quadron_tests with the
# Windows record file and the Windows-only cases, the soak test, and the window's key
# translation. Each binary is one ctest test (listing a binary's tests under Wine costs
# a start of Wine each), run through CMAKE_CROSSCOMPILING_EMULATOR in a Wine prefix of
# this build's own, which the test wine.prefix makes first. Where Wine or GoogleTest's
# sources are missing, the tests say so and are skipped (exit code 77).
set(QUADRON_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built here for MinGW")
include(tests/quadron_add_test.cmake)
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(SKIP_CODE 77)

# For the window tests of the Windows edition (tests/windows.cmake): a stand-in for
# XInput that they put in the place of the system's, driven by a file of states, and
# the system's notice of a device come or gone.
add_library(xinput_stand_in SHARED tests/windows/xinput_stand_in.cpp)
set_target_properties(xinput_stand_in PROPERTIES PREFIX "" OUTPUT_NAME xinput1_4
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_executable(device_change tests/windows/device_change.cpp)
set_target_properties(device_change PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

set(missing)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(missing "Wine (wine64) is not installed")
elseif(NOT EXISTS ${QUADRON_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(missing "GoogleTest's sources are not in ${QUADRON_GOOGLETEST_SOURCE}")
endif()
if(missing)
  quadron_add_test(NAME wine.@CASE@ CASES prefix quadron_tests soak_tests key_translation_tests full_disk
    COMMAND sh -c "echo \"skipped: \$1\"; exit ${SKIP_CODE}" skip "${missing}"
    LABELS windows TIMEOUT 60 SKIP_RETURN_CODE ${SKIP_CODE})
  return()
endif()

# GoogleTest and GoogleMock, static, for MinGW; without this project's warnings, which
# are not written for its code.
set(BUILD_GMOCK ON)
set(INSTALL_GTEST OFF)
set(BUILD_SHARED_LIBS OFF)
get_directory_property(project_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${QUADRON_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${project_options}")

# The headless backend on the shared platform code with the Windows record file, its
# notices on standard error. No PNGs: libpng is not there for MinGW, and only the tools
# the tests do not build save any.
add_library(platform_windows_headless STATIC
  platform/headless/headless_backend.cpp
  platform/standard_error_notices.cpp
  $<TARGET_OBJECTS:platform_windows_core>)
target_include_directories(platform_windows_headless PUBLIC ${CMAKE_SOURCE_DIR})

add_library(windows_test_support STATIC
  tests/support/game_reset.cpp
  tests/support/result_files.cpp
  tests/support/game_fixture.cpp
  tests/support/surface_region.cpp)
target_link_libraries(windows_test_support PUBLIC quadron_game platform_windows_headless GTest::gtest)

set(unit_tests catalogue cell_renderer clock_keyboard controller_mapping controller_name_entry drawing
  line_clearing main_loop placement record_file result_file result_screen status_displays status_name
  stroked_text title_screen whole_game windows_record_file)
list(TRANSFORM unit_tests PREPEND tests/)
list(TRANSFORM unit_tests APPEND _test.cpp)
add_executable(quadron_tests ${unit_tests})
target_link_libraries(quadron_tests PRIVATE windows_test_support quadron_game platform_windows_headless
  GTest::gtest_main GTest::gmock)
# At -O3 (the Release build of make windows) GCC 12 sees an overlap in adding strings
# ("A" + text + "B") that cannot happen: a known false alarm of that compiler.
target_compile_options(quadron_tests PRIVATE -Wno-restrict)

add_executable(soak_tests tests/soak_test.cpp)
target_link_libraries(soak_tests PRIVATE windows_test_support GTest::gtest_main)

add_executable(key_translation_tests tests/windows_key_translation_test.cpp platform/windows/windows_keys.cpp)
target_link_libraries(key_translation_tests PRIVATE platform_windows_headless GTest::gtest_main)

# Wine quietly, in the build's own prefix, without offering to install its .NET and
# HTML engines into it, and away from any display: nothing here opens a window. The
# soak test short, whatever `make soak` asks of the native one: its default count.
set(WINE_ENVIRONMENT "WINEPREFIX=${WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")
set(WINE_ENVIRONMENT_CHANGES DISPLAY=unset: WAYLAND_DISPLAY=unset:)
set(wine_test ENVIRONMENT ${WINE_ENVIRONMENT}
  ENVIRONMENT_MODIFICATION ${WINE_ENVIRONMENT_CHANGES} QUADRON_SOAK_KEYS=unset:
  PROPERTIES FIXTURES_REQUIRED wine_prefix)
quadron_add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot.exe --init
  LABELS windows TIMEOUT 300 ENVIRONMENT ${WINE_ENVIRONMENT}
  ENVIRONMENT_MODIFICATION ${WINE_ENVIRONMENT_CHANGES} PROPERTIES FIXTURES_SETUP wine_prefix)

# The full disk's cases need a disk of their own: wine.full_disk runs them.
quadron_add_test(NAME wine.quadron_tests COMMAND quadron_tests --gtest_filter=-WindowsFullDisk.*
  LABELS windows unit scenario TIMEOUT 300 ${wine_test})
quadron_add_test(NAME wine.soak_tests COMMAND soak_tests LABELS windows scenario TIMEOUT 600 ${wine_test})
quadron_add_test(NAME wine.key_translation_tests COMMAND key_translation_tests
  LABELS windows unit TIMEOUT 120 ${wine_test})
# A full disk under Wine: a small tmpfs of its own, so root and a mount that is allowed;
# skipped otherwise.
quadron_add_test(NAME wine.full_disk
  COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/full_disk.sh ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:quadron_tests>
  LABELS windows faults TIMEOUT 120 SKIP_RETURN_CODE ${SKIP_CODE} ${wine_test})
