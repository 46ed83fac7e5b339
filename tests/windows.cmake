# SPDX-License-Identifier: MIT
# The Windows edition that make windows builds, under Wine in a private X server: its
# window, its keys, its result file and its installer. Each case runs in a Wine prefix
# of its own, copied from one made once in the build tree; a case is skipped (77) when
# Wine, Xvfb or the Windows build is missing.
if(NOT QUADRON_WINDOW_TESTS OR QUADRON_SANITIZE OR QUADRON_FUZZ)
  return()
endif()

set(QUADRON_WINDOWS_BUILD "" CACHE PATH
  "The Windows edition's build, the tree of the windows preset (the native preset names it)")
if(NOT QUADRON_WINDOWS_BUILD)
  message(STATUS "The Windows edition's window tests are left out: QUADRON_WINDOWS_BUILD names no build")
  return()
endif()

# The cases it shares with the Linux window (tests/CMakeLists.txt) are
# tests/support/window_cases.sh's.
set(windows_cases title results keys alt-keys scaled-2 scaled-3 resize full-screen-no-wm full-screen-wm
  installer installer-pages installed-table installed-folder-gone table-folder-refused notice-no-stderr package versions
  controller-game controller-none controller-title)
foreach(how window alt-f4 logoff)
  foreach(phase title name game results)
    list(APPEND windows_cases close-${how}-${phase})
  endforeach()
endforeach()
quadron_add_test(NAME windows.@CASE@ CASES ${windows_cases}
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/window_test.sh @CASE@
  LABELS windows TIMEOUT 120 SKIP_RETURN_CODE 77
  ENVIRONMENT QUADRON_WINDOWS_BUILD=${QUADRON_WINDOWS_BUILD} QUADRON_SNAPSHOT=$<TARGET_FILE:headless_snapshot>
    QUADRON_WINE_TEMPLATE=${CMAKE_CURRENT_BINARY_DIR}/windows-wine/template)
