# SPDX-License-Identifier: MIT
# The host tools: fontgen, which makes the built-in stroked fonts from the Hershey font
# data, and the icon painter, which draws the icons. They are programs of this machine,
# built once, by the native tree, which exports them as the package QuadronHostTools
# (QuadronHostToolsConfig.cmake in its build directory). A tree whose compiler makes
# programs for another system (the browser and Windows editions) imports them from
# there, and so does every tree given QuadronHostTools_DIR, the native tree's directory
# (CMakePresets.json sets it for those and for the no-x11 and fuzz trees). Either way
# the tools are the targets quadron::fontgen and quadron::icon_painter, with which each
# tree makes its own fonts and icons.
if(CMAKE_CROSSCOMPILING OR QuadronHostTools_DIR)
  find_package(QuadronHostTools CONFIG REQUIRED)
else()
  add_executable(fontgen tools/fontgen.cpp)
  target_include_directories(fontgen PRIVATE ${CMAKE_SOURCE_DIR})
  # The painter draws with the game's own cell renderer, on the headless backend.
  add_executable(icon_painter tools/icon_painter.cpp)
  target_link_libraries(icon_painter PRIVATE quadron_game platform_headless)
  add_executable(quadron::fontgen ALIAS fontgen)
  add_executable(quadron::icon_painter ALIAS icon_painter)
  export(TARGETS fontgen icon_painter NAMESPACE quadron::
    FILE ${CMAKE_BINARY_DIR}/QuadronHostToolsTargets.cmake)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/QuadronHostToolsConfig.cmake.in
    ${CMAKE_BINARY_DIR}/QuadronHostToolsConfig.cmake @ONLY)
endif()

# --- Built-in stroked fonts, generated from the Hershey font data ---
set(HERSHEY_FONT_DIR /usr/share/hershey-fonts CACHE PATH "Where the Hershey .jhf files are")

# quadron_font_data(VARIABLE): the fonts' C++ source, generated in this tree; VARIABLE
# gets its path.
function(quadron_font_data variable)
  set(faces futural scriptc gothiceng timesrb)
  # Pieces of Bold's code page 437 upper half: Greek, accents, the bold italic f,
  # mathematical signs; in the order fontgen takes them.
  set(pieces timesg timesr timesib mathlow)
  set(inputs)
  foreach(face ${faces} ${pieces})
    list(APPEND inputs ${HERSHEY_FONT_DIR}/${face}.jhf)
  endforeach()
  set(output ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND quadron::fontgen ${output} ${inputs}
    DEPENDS quadron::fontgen ${inputs}
    COMMENT "Generating the built-in stroked fonts")
  set(${variable} ${output} PARENT_SCOPE)
endfunction()

# quadron_icons(VARIABLE DIRECTORY DIR SIZES SIZE... [MASKABLE]): the icons drawn into
# DIR at each size, DIR/quadron-SIZE.png and the scalable DIR/quadron.svg; MASKABLE: the
# pieces on black inside the middle that every mask keeps, DIR/quadron-maskable-SIZE.png.
# VARIABLE gets the files' paths.
function(quadron_icons variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "MASKABLE" "DIRECTORY" "SIZES")
  set(files)
  if(arg_MASKABLE)
    set(option --maskable)
    set(kind maskable-)
    set(comment "Drawing the maskable icons")
  else()
    set(option)
    set(kind)
    set(comment "Drawing the icons")
    list(APPEND files ${arg_DIRECTORY}/quadron.svg)
  endif()
  foreach(size ${arg_SIZES})
    list(APPEND files ${arg_DIRECTORY}/quadron-${kind}${size}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_DIRECTORY}
    COMMAND quadron::icon_painter ${option} ${arg_DIRECTORY} ${arg_SIZES}
    DEPENDS quadron::icon_painter
    COMMENT "${comment}")
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
