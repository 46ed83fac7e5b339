# SPDX-License-Identifier: MIT
# The browser edition: the game and the platform's shared code with the browser
# backend, compiled by emscripten into site/ together with the page. Its fonts and
# icons are made in this tree by the host tools of the native tree (make web builds it
# first): they run on this machine, not in a browser.
set(SITE ${CMAKE_BINARY_DIR}/site)

add_library(platform_web STATIC
  ${PLATFORM_CORE_SOURCES}
  ${POSIX_SOURCES}
  ${FONT_DATA}
  platform/clock_seed.cpp
  platform/web/web_backend.cpp
  platform/web/dom_keys.cpp)
target_include_directories(platform_web PUBLIC ${CMAKE_SOURCE_DIR})

# The entry point the page hands its gamepads to, linked whole: nothing else calls it.
add_executable(quadron game/main.cpp platform/web/gamepads.cpp)
target_link_libraries(quadron PRIVATE quadron_game platform_web)
set_target_properties(quadron PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE})
# ASYNCIFY turns each wait of the game's loops into a return to the browser.
target_link_options(quadron PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  -sENVIRONMENT=web)

set(PAGE_FILES index.html page.js page.css manifest.webmanifest)
set(SITE_FILES)
foreach(file ${PAGE_FILES})
  add_custom_command(
    OUTPUT ${SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${SITE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
  list(APPEND SITE_FILES ${SITE}/${file})
endforeach()

# The icons: of 32 and 64 px for the page (icon-32.png, icon.png), and the installed
# app's of 192 and 512 px, the pieces alone and the pieces on black inside the middle
# that every mask keeps (maskable), which systems crop to their icons' shape.
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
quadron_icons(icons DIRECTORY ${ICON_DIR} SIZES 32 64 192 512)
quadron_icons(maskable_icons DIRECTORY ${ICON_DIR} SIZES 192 512 MASKABLE)
set(site_icons 32:icon-32 64:icon 192:icon-192 512:icon-512 maskable-192:icon-maskable-192
  maskable-512:icon-maskable-512)
foreach(site_icon ${site_icons})
  string(REPLACE ":" ";" site_icon "${site_icon}")
  list(GET site_icon 0 drawn)
  list(GET site_icon 1 name)
  add_custom_command(
    OUTPUT ${SITE}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${ICON_DIR}/quadron-${drawn}.png ${SITE}/${name}.png
    DEPENDS ${ICON_DIR}/quadron-${drawn}.png)
  list(APPEND SITE_FILES ${SITE}/${name}.png)
endforeach()
add_custom_target(site ALL DEPENDS ${SITE_FILES})

# The service worker comes last: it lists the files of the whole site and names its
# cache by their contents (web/service_worker.cmake), looked at again at every build.
add_custom_target(service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js.in
          -P ${CMAKE_SOURCE_DIR}/web/service_worker.cmake
  COMMENT "Naming the site's cache by its contents")
add_dependencies(service_worker site quadron)
