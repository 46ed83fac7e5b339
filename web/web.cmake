# The browser edition: the game and the platform's shared code with the browser
# backend, compiled by emscripten into site/ together with the page. The fonts and the
# icon come from the native build (make web builds it first): the tools that make them
# run on this machine, not in a browser.
set(QUADRON_FONT_DATA "" CACHE FILEPATH "font_data.cpp of the native build")
set(QUADRON_ICON "" CACHE FILEPATH "The icon of the native build, 64 px")
if(NOT EXISTS "${QUADRON_FONT_DATA}" OR NOT EXISTS "${QUADRON_ICON}")
  message(FATAL_ERROR "The browser edition needs QUADRON_FONT_DATA and QUADRON_ICON from the native build")
endif()

set(SITE ${CMAKE_BINARY_DIR}/site)

add_library(platform_web STATIC
  ${PLATFORM_CORE_SOURCES}
  ${QUADRON_FONT_DATA}
  platform/clock_seed.cpp
  platform/web/web_backend.cpp
  platform/web/dom_keys.cpp)
target_include_directories(platform_web PUBLIC ${CMAKE_SOURCE_DIR})

add_library(quadron_game STATIC ${GAME_SOURCES})
target_include_directories(quadron_game PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(quadron game/main.cpp)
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

set(PAGE_FILES index.html page.js page.css)
set(SITE_FILES)
foreach(file ${PAGE_FILES})
  add_custom_command(
    OUTPUT ${SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${SITE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
  list(APPEND SITE_FILES ${SITE}/${file})
endforeach()
add_custom_command(
  OUTPUT ${SITE}/icon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${QUADRON_ICON} ${SITE}/icon.png
  DEPENDS ${QUADRON_ICON})
add_custom_target(site ALL DEPENDS ${SITE_FILES} ${SITE}/icon.png)
