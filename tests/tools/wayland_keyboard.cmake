# SPDX-License-Identifier: MIT
# The virtual keyboard of the Wayland tests and of the benchmarks (wayland_keyboard).
if(TARGET wayland_keyboard)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
set(keyboard_protocol ${CMAKE_CURRENT_LIST_DIR}/../window/virtual-keyboard-unstable-v1.xml)
set(keyboard_generated ${CMAKE_BINARY_DIR}/generated/wayland_keyboard)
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
add_executable(wayland_keyboard ${CMAKE_CURRENT_LIST_DIR}/wayland_keyboard.cpp
  ${keyboard_generated}/virtual-keyboard-unstable-v1-protocol.c)
target_include_directories(wayland_keyboard PRIVATE ${keyboard_generated})
target_link_libraries(wayland_keyboard PRIVATE PkgConfig::WAYLAND_CLIENT PkgConfig::XKBCOMMON)
