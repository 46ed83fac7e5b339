# SPDX-License-Identifier: MIT
# What make install puts in place under the prefix, and so what the Debian package
# holds under /usr: the program and its launcher, the desktop entry, the icons, the
# manual page and the AppStream metainfo. Every install rule of the project is in this
# file: the first and the last keep the copy of the manifest make uninstall removes by
# (install_steps.cmake).
include(GNUInstallDirs)

# Games go to the FHS's place for them, /usr/local/games and /usr/games (Debian's), in
# the same layout for make install and the package; the desktop entry names the
# launcher by its full path, so the menu finds it whatever PATH holds.
set(QUADRON_INSTALL_GAMESDIR games CACHE STRING
  "Where the program and its launcher go, relative to the prefix")
# The metainfo can only name a screenshot by a web address: the build draws one
# (packaging/quadron-screenshot.png of the build tree), and the metainfo names it once
# it is published somewhere and this says where.
set(QUADRON_SCREENSHOT_URL "" CACHE STRING
  "The web address of the published screenshot, for the AppStream metainfo")
set(QUADRON_APPSTREAM_ID invalid.quadron.Quadron)


# --- The screenshot, drawn on the headless backend: a game under way ---
set(QUADRON_SCREENSHOT ${CMAKE_BINARY_DIR}/packaging/quadron-screenshot.png)
# The tool that takes it is the tests' headless_snapshot; a build without the tests
# (the Debian package's) builds it here from the same source. The tests are added
# after this file, so the choice waits for the end of the directory.
function(quadron_add_screenshot)
  # A name, then pieces moved, turned and dropped; the picture is taken at 6 s of the
  # headless clock.
  set(screenshot_keys 0:key:13 0:text:ann 0:key:13
    1.5:extended:75 1.5:extended:75 1.5:extended:75 1.6:key:32
    2.0:extended:77 2.0:extended:77 2.1:key:32
    2.5:extended:72 2.6:key:32
    3.0:extended:77 3.0:extended:77 3.0:extended:77 3.0:extended:77 3.1:key:32
    3.5:extended:75 3.6:key:32
    4.0:extended:72 4.0:extended:75 4.0:extended:75 4.0:extended:75 4.0:extended:75 4.1:key:32)
  if(TARGET headless_snapshot)
    set(tool headless_snapshot)
  else()
    set(tool packaging_snapshot)
    add_executable(packaging_snapshot ${CMAKE_SOURCE_DIR}/tests/tools/headless_snapshot.cpp)
    target_link_libraries(packaging_snapshot PRIVATE quadron_game platform_headless)
  endif()
  # The game writes its result table into the current directory: a directory of its
  # own, emptied first, so the picture starts from the default table.
  set(run_dir ${CMAKE_BINARY_DIR}/packaging/screenshot-run)
  add_custom_command(
    OUTPUT ${QUADRON_SCREENSHOT}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${run_dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${run_dir}
    COMMAND ${CMAKE_COMMAND} -E chdir ${run_dir} $<TARGET_FILE:${tool}> ${QUADRON_SCREENSHOT} 6 ${screenshot_keys}
    DEPENDS ${tool}
    COMMENT "Taking the screenshot for the metainfo")
  add_custom_target(screenshot ALL DEPENDS ${QUADRON_SCREENSHOT})
endfunction()
cmake_language(DEFER CALL quadron_add_screenshot)

# --- Files made from the templates in packaging/ ---
set(QUADRON_METAINFO ${CMAKE_BINARY_DIR}/packaging/${QUADRON_APPSTREAM_ID}.metainfo.xml)
set(QUADRON_MANUAL ${CMAKE_BINARY_DIR}/packaging/quadron.6)
block()
set(QUADRON_SCREENSHOTS "")
if(QUADRON_SCREENSHOT_URL)
  set(url "${QUADRON_SCREENSHOT_URL}")
  string(REPLACE "&" "&amp;" url "${url}")
  string(REPLACE "<" "&lt;" url "${url}")
  string(REPLACE ">" "&gt;" url "${url}")
  string(CONCAT QUADRON_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A game under way</caption>\n"
    "      <image type=\"source\" width=\"640\" height=\"480\">${url}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/${QUADRON_APPSTREAM_ID}.metainfo.xml.in ${QUADRON_METAINFO} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quadron.6.in ${QUADRON_MANUAL} @ONLY)
endblock()

# --- The rules ---
block()
set(man6_dir ${CMAKE_INSTALL_MANDIR}/man6)
set(applications_dir ${CMAKE_INSTALL_DATAROOTDIR}/applications)
set(metainfo_dir ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
set(install_dirs ${QUADRON_INSTALL_GAMESDIR} ${applications_dir} ${metainfo_dir} ${man6_dir})
foreach(size ${ICON_SIZES})
  list(APPEND install_dirs ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
list(APPEND install_dirs ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/install_steps.cmake\")
quadron_manifest_begin(\"${install_dirs}\")")

install(TARGETS quadron RUNTIME DESTINATION ${QUADRON_INSTALL_GAMESDIR})
# The launcher and the desktop entry name the program and the launcher by where they
# are installed, so they are made for the prefix of the install itself.
install(CODE "quadron_install_launcher(\"${CMAKE_CURRENT_LIST_DIR}/quadron-launcher.in\" \"${QUADRON_INSTALL_GAMESDIR}\" \"${QUADRON_SHARED_TABLE_DIR}/rcrdlsta\" \"${CMAKE_BINARY_DIR}\")
quadron_install_desktop_entry(\"${CMAKE_CURRENT_LIST_DIR}/quadron.desktop.in\" \"${QUADRON_INSTALL_GAMESDIR}\" \"${applications_dir}\" \"${CMAKE_BINARY_DIR}\")")

foreach(size ${ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/quadron-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
    RENAME quadron.png)
endforeach()
install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${QUADRON_MANUAL} ${CMAKE_CURRENT_LIST_DIR}/quadron-launcher.6 DESTINATION ${man6_dir})
install(FILES ${QUADRON_METAINFO} DESTINATION ${metainfo_dir})

install(CODE "quadron_manifest_finish()")
endblock()
