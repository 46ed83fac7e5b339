# SPDX-License-Identifier: MIT
# The browser edition: the game and the platform's shared code with the browser
# backend, compiled by emscripten into site/ together with the page. The fonts and the
# icon come from the native build (make web builds it first): the tools that make them
# run on this machine, not in a browser.
set(QUADRON_FONT_DATA "" CACHE FILEPATH "font_data.cpp of the native build")
set(QUADRON_ICON "" CACHE FILEPATH "The icon of the native build, 64 px")
# The favicon: the icon of 32 px, which the native build draws beside the one of 64.
get_filename_component(QUADRON_ICON_DIR "${QUADRON_ICON}" DIRECTORY)
set(QUADRON_FAVICON ${QUADRON_ICON_DIR}/quadron-32.png)
if(NOT EXISTS "${QUADRON_FONT_DATA}" OR NOT EXISTS "${QUADRON_ICON}" OR NOT EXISTS "${QUADRON_FAVICON}")
  message(FATAL_ERROR "The browser edition needs QUADRON_FONT_DATA and QUADRON_ICON (and quadron-32.png beside it) from the native build")
endif()

set(SITE ${CMAKE_BINARY_DIR}/site)

add_library(platform_web STATIC
  ${PLATFORM_CORE_SOURCES}
  ${POSIX_SOURCES}
  ${QUADRON_FONT_DATA}
  platform/clock_seed.cpp
  platform/web/web_backend.cpp
  platform/web/dom_keys.cpp)
target_include_directories(platform_web PUBLIC ${CMAKE_SOURCE_DIR})

add_library(quadron_game STATIC ${GAME_SOURCES})
target_include_directories(quadron_game PUBLIC ${CMAKE_SOURCE_DIR})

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

# The installed app's icons, of 192 and 512 px, drawn by the native build's icon painter
# like the other icons: the pieces alone, and the pieces on black inside the middle that
# every mask keeps (maskable), which systems crop to their icons' shape.
get_filename_component(native_icons "${QUADRON_ICON}" DIRECTORY)
get_filename_component(native_build "${native_icons}" DIRECTORY)
set(QUADRON_ICON_PAINTER "${native_build}/icon_painter" CACHE FILEPATH "The icon painter of the native build")
if(NOT EXISTS "${QUADRON_ICON_PAINTER}")
  message(FATAL_ERROR "The browser edition needs the native build's icon painter (QUADRON_ICON_PAINTER)")
endif()
set(APP_ICON_SIZES 192 512)
set(APP_ICON_DIR ${CMAKE_BINARY_DIR}/app-icons)
set(app_icons)
set(app_icon_copies)
foreach(size ${APP_ICON_SIZES})
  foreach(kind "" "maskable-")
    list(APPEND app_icons ${SITE}/icon-${kind}${size}.png)
    list(APPEND app_icon_copies
      COMMAND ${CMAKE_COMMAND} -E copy ${APP_ICON_DIR}/quadron-${kind}${size}.png ${SITE}/icon-${kind}${size}.png)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${app_icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${APP_ICON_DIR} ${SITE}
  COMMAND ${QUADRON_ICON_PAINTER} ${APP_ICON_DIR} ${APP_ICON_SIZES}
  COMMAND ${QUADRON_ICON_PAINTER} --maskable ${APP_ICON_DIR} ${APP_ICON_SIZES}
  ${app_icon_copies}
  DEPENDS ${QUADRON_ICON_PAINTER}
  COMMENT "Drawing the app's icons")
list(APPEND SITE_FILES ${app_icons})
add_custom_command(
  OUTPUT ${SITE}/icon.png ${SITE}/icon-32.png
  COMMAND ${CMAKE_COMMAND} -E copy ${QUADRON_ICON} ${SITE}/icon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${QUADRON_FAVICON} ${SITE}/icon-32.png
  DEPENDS ${QUADRON_ICON} ${QUADRON_FAVICON})
add_custom_target(site ALL DEPENDS ${SITE_FILES} ${SITE}/icon.png ${SITE}/icon-32.png)

# The service worker comes last: it lists the files of the whole site and names its
# cache by their contents (web/service_worker.cmake), looked at again at every build.
add_custom_target(service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js.in
          -P ${CMAKE_SOURCE_DIR}/web/service_worker.cmake
  COMMENT "Naming the site's cache by its contents")
add_dependencies(service_worker site quadron)
