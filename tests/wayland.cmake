# SPDX-License-Identifier: MIT
# The real program on a Wayland compositor: a headless sway of its own for each case,
# with no X server, played by a virtual keyboard of the tests' own (wayland_keyboard).
# They test the backend's Wayland code too.
option(QUADRON_WAYLAND_TESTS "Test the real program on a headless Wayland compositor (sway)" ${QUADRON_WAYLAND})
if(NOT QUADRON_WAYLAND_TESTS)
  return()
endif()

include(tools/wayland_keyboard.cmake)

set(wayland_cases title game alt-keys full-screen resized scaled-2 changed-rows compositor-lost
  compositor-lost-closing no-display
  displays-gone driver-wayland close-term-game close-int-game close-hup-game)
foreach(phase title name game results)
  list(APPEND wayland_cases close-window-${phase})
endforeach()
quadron_add_test(NAME wayland.@CASE@ CASES ${wayland_cases}
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/wayland_test.sh @CASE@
  LABELS wayland TIMEOUT 60 SKIP_RETURN_CODE 77
  ENVIRONMENT QUADRON_BIN=$<TARGET_FILE:quadron> QUADRON_SNAPSHOT=$<TARGET_FILE:headless_snapshot>
    QUADRON_KEYBOARD=$<TARGET_FILE:wayland_keyboard>)

# Built without the X code (QUADRON_X11 off, as where libX11 is missing), the program
# needs nothing of X: no libX11 among its libraries, no call into it.
if(NOT QUADRON_X11)
  quadron_add_test(NAME wayland.without-x11
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/without_x11_test.sh $<TARGET_FILE:quadron>
    LABELS wayland TIMEOUT 60)
endif()
