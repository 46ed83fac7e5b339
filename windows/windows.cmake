# SPDX-License-Identifier: MIT
# The Windows edition: the game and the platform's shared code with the Windows
# backend, cross-built with MinGW-w64 (make windows): one statically linked
# quadron.exe, a zip of it with a short README.txt and the licence, LICENSE.txt, and an
# installer made with NSIS. Its fonts and icons are made in this tree by the host tools
# of the native tree, which run on this machine.

# Static, so that no DLL of the compiler's need go beside the program.
add_link_options(-static -static-libgcc -static-libstdc++)

# The shared platform code, with the record files kept on Windows' own calls and the
# notices of a backend that keeps no copies of them.
set(WINDOWS_CORE_SOURCES ${PLATFORM_CORE_SOURCES} platform/windows/record_file_system.cpp
  platform/windows/shared_record_file.cpp platform/local_record_files.cpp)
add_library(platform_windows_core OBJECT ${WINDOWS_CORE_SOURCES} ${FONT_DATA})
target_include_directories(platform_windows_core PUBLIC ${CMAKE_SOURCE_DIR})

add_library(platform_windows STATIC
  platform/clock_seed.cpp
  platform/windows/windows_backend.cpp
  platform/windows/windows_keys.cpp
  platform/windows/xinput_controllers.cpp
  $<TARGET_OBJECTS:platform_windows_core>)
target_include_directories(platform_windows PUBLIC ${CMAKE_SOURCE_DIR})

# The icon at 16, 24, 32, 48 and 256 px, put together from the painter's pictures.
find_program(CONVERT convert REQUIRED)
set(QUADRON_ICO ${CMAKE_BINARY_DIR}/quadron.ico)
quadron_icons(ICO_INPUTS DIRECTORY ${CMAKE_BINARY_DIR}/icons SIZES 16 24 32 48 256)
list(FILTER ICO_INPUTS INCLUDE REGEX "\\.png$")
add_custom_command(OUTPUT ${QUADRON_ICO}
  COMMAND ${CONVERT} ${ICO_INPUTS} ${QUADRON_ICO}
  DEPENDS ${ICO_INPUTS}
  COMMENT "Making the icon of the Windows edition")
# The copyright line of the licence, for the version resources of the program and the
# installer.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QUADRON_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT QUADRON_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no copyright line")
endif()
configure_file(windows/quadron.manifest.in ${CMAKE_BINARY_DIR}/quadron.manifest @ONLY)
configure_file(windows/quadron.rc.in ${CMAKE_BINARY_DIR}/quadron.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/quadron.rc PROPERTIES OBJECT_DEPENDS "${QUADRON_ICO};${CMAKE_BINARY_DIR}/quadron.manifest")

add_executable(quadron WIN32 game/main.cpp ${CMAKE_BINARY_DIR}/quadron.rc)
target_link_libraries(quadron PRIVATE quadron_game platform_windows)
# The program is built with its debugging information, which the build keeps in a copy,
# debug/quadron.exe, for a debugger; quadron.exe itself, the one the zip and the
# installer hold, is stripped of it and of its symbols.
foreach(target quadron quadron_game platform_windows platform_windows_core)
  target_compile_options(${target} PRIVATE -g)
endforeach()
set(QUADRON_DEBUG_COPY ${CMAKE_BINARY_DIR}/debug/quadron.exe)
add_custom_command(TARGET quadron POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debug
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quadron> ${QUADRON_DEBUG_COPY}
  COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:quadron>
  COMMENT "Keeping debug/quadron.exe, and stripping quadron.exe")

# The zip and the installer. The texts a player reads have Windows' line ends.
set(PACKAGE_NAME quadron-${PROJECT_VERSION})
configure_file(windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(windows/installer.nsi.in ${CMAKE_BINARY_DIR}/installer.nsi @ONLY)
set(ZIP_FILE ${CMAKE_BINARY_DIR}/${PACKAGE_NAME}-windows-x64.zip)
add_custom_command(OUTPUT ${ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP_FILE} --format=zip -- quadron.exe README.txt LICENSE.txt
  DEPENDS quadron ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${PACKAGE_NAME}-windows-x64.zip")
find_program(MAKENSIS makensis REQUIRED)
set(INSTALLER ${CMAKE_BINARY_DIR}/${PACKAGE_NAME}-setup.exe)
add_custom_command(OUTPUT ${INSTALLER}
  COMMAND ${MAKENSIS} -V2 -NOCD ${CMAKE_BINARY_DIR}/installer.nsi
  DEPENDS quadron ${CMAKE_BINARY_DIR}/installer.nsi ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
    ${QUADRON_ICO}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the installer ${PACKAGE_NAME}-setup.exe")
add_custom_target(windows_packages ALL DEPENDS ${ZIP_FILE} ${INSTALLER})

include(CTest)
if(BUILD_TESTING)
  include(windows/tests.cmake OPTIONAL)
endif()
