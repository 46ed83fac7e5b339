# SPDX-License-Identifier: MIT
# The real program on a Wayland compositor: a headless sway of its own for each case,
# with no X server, played by a virtual keyboard of the tests' own (wayland_keyboard).
option(QUADRON_WAYLAND_TESTS "Test the real program on a headless Wayland compositor (sway)" ON)
if(NOT QUADRON_WAYLAND_TESTS)
  return()
endif()

find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
set(keyboard_protocol ${CMAKE_CURRENT_SOURCE_DIR}/window/virtual-keyboard-unstable-v1.xml)
set(keyboard_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${keyboard_generated}/virtual-keyboard-unstable-v1-client-protocol.h
         ${keyboard_generated}/virtual-keyboard-unstable-v1-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${keyboard_generated}
  COMMAND ${WAYLAND_SCANNER} client-header ${keyboard_protocol}
          ${keyboard_generated}/virtual-keyboard-unstable-v1-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} private-code ${keyboard_protocol}
          ${keyboard_generated}/virtual-keyboard-unstable-v1-protocol.c
  DEPENDS ${keyboard_protocol}
  COMMENT "Generating the virtual keyboard protocol's client code")
# The generated code is C.
enable_language(C)
add_executable(wayland_keyboard tools/wayland_keyboard.cpp
  ${keyboard_generated}/virtual-keyboard-unstable-v1-protocol.c)
target_include_directories(wayland_keyboard PRIVATE ${keyboard_generated})
target_link_libraries(wayland_keyboard PRIVATE PkgConfig::WAYLAND_CLIENT PkgConfig::XKBCOMMON)

set(wayland_cases title game alt-keys full-screen resized scaled-2 changed-rows compositor-lost no-display
  displays-gone driver-wayland close-term-game close-int-game close-hup-game)
foreach(phase title name game results)
  list(APPEND wayland_cases close-window-${phase})
endforeach()
foreach(wayland_case ${wayland_cases})
  add_test(NAME wayland.${wayland_case}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/wayland_test.sh ${wayland_case})
  set_tests_properties(wayland.${wayland_case} PROPERTIES
    TIMEOUT 60
    SKIP_RETURN_CODE 77
    ENVIRONMENT "QUADRON_BIN=$<TARGET_FILE:quadron>;QUADRON_SNAPSHOT=$<TARGET_FILE:headless_snapshot>;QUADRON_KEYBOARD=$<TARGET_FILE:wayland_keyboard>")
endforeach()
