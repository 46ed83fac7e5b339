# SPDX-License-Identifier: MIT
# The steps of an install that CMake's own rules do not take, run from the install
# script (cmake_install.cmake) that packaging/install.cmake writes. They are macros:
# file(INSTALL) adds to CMAKE_INSTALL_MANIFEST_FILES of the scope it runs in, which has
# to be the install script's.

# Where DIR (relative to the prefix, or absolute) is once installed, without DESTDIR.
function(quadron_installed_dir var dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# quadron_install_configured(TEMPLATE DIR TYPE BUILD_DIR): TEMPLATE (NAME.in) made with
# the variables of the moment, installed into DIR as NAME, of TYPE FILE or PROGRAM. It
# is made in a directory of the build of its own, so that installs into other places
# from the same build at the same time do not meet.
macro(quadron_install_configured template dir type build_dir)
  set(_quadron_name "${template}")
  cmake_path(GET _quadron_name STEM LAST_ONLY _quadron_name)
  string(RANDOM LENGTH 16 _quadron_staging)
  set(_quadron_staging "${build_dir}/install-staging-${_quadron_staging}")
  configure_file("${template}" "${_quadron_staging}/${_quadron_name}" @ONLY)
  file(INSTALL DESTINATION "${dir}" TYPE ${type} FILES "${_quadron_staging}/${_quadron_name}")
  file(REMOVE_RECURSE "${_quadron_staging}")
endmacro()

# quadron_install_launcher(TEMPLATE GAMES_DIR SHARED_TABLE BUILD_DIR): the launcher,
# naming the program beside it by its full path and the table that all players share
# (each a quoted word of the shell).
macro(quadron_install_launcher template games_dir shared_table build_dir)
  quadron_installed_dir(_quadron_games "${games_dir}")
  string(REPLACE "'" "'\\''" QUADRON_PROGRAM "${_quadron_games}/quadron")
  string(REPLACE "'" "'\\''" QUADRON_SHARED_TABLE "${shared_table}")
  quadron_install_configured("${template}" "${_quadron_games}" PROGRAM "${build_dir}")
endmacro()

# quadron_install_desktop_entry(TEMPLATE GAMES_DIR APPLICATIONS_DIR BUILD_DIR): the
# desktop entry, whose Exec names the launcher by its full path, quoted where the path
# needs it by the desktop entry's rules (quoting, then the escapes of a string value).
macro(quadron_install_desktop_entry template games_dir applications_dir build_dir)
  quadron_installed_dir(_quadron_games "${games_dir}")
  quadron_installed_dir(_quadron_applications "${applications_dir}")
  set(QUADRON_LAUNCHER "${_quadron_games}/quadron-launcher")
  if(QUADRON_LAUNCHER MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot name ${QUADRON_LAUNCHER}")
  endif()
  if(NOT QUADRON_LAUNCHER MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
    string(REPLACE "\\" "\\\\" QUADRON_LAUNCHER "${QUADRON_LAUNCHER}")
    string(REPLACE "\"" "\\\"" QUADRON_LAUNCHER "${QUADRON_LAUNCHER}")
    string(REPLACE "`" "\\`" QUADRON_LAUNCHER "${QUADRON_LAUNCHER}")
    string(REPLACE "$" "\\$" QUADRON_LAUNCHER "${QUADRON_LAUNCHER}")
    set(QUADRON_LAUNCHER "\"${QUADRON_LAUNCHER}\"")
  endif()
  string(REPLACE "\\" "\\\\" QUADRON_LAUNCHER "${QUADRON_LAUNCHER}")
  string(REPLACE "%" "%%" QUADRON_LAUNCHER "${QUADRON_LAUNCHER}")
  quadron_install_configured("${template}" "${_quadron_applications}" FILE "${build_dir}")
endmacro()

# make uninstall removes by CMake's manifest of the install, the files it put in place.
# The manifest CMake writes, install_manifest.txt, is the build's and goes with make
# clean; with QUADRON_INSTALL_MANIFEST in the environment (make install sets it to
# PREFIX/lib/quadron/install_manifest.txt) the install keeps a copy of its own there,
# under DESTDIR: the same files without DESTDIR, that copy among them, then the
# directories the install had to make, each ending in "/". It is written from the list
# CMake writes its own from, in the same run, so that installs from one build into
# other places at the same time keep theirs apart. An install into the same place
# again adds to the copy, so that one uninstall removes both. A plain cmake --install,
# the Debian package's among them, keeps none.

# quadron_manifest_begin("DIR;DIR..."): notes which of the directories the install
# writes into (relative to the prefix, or absolute) are missing, and every missing
# directory above them: those the install makes.
macro(quadron_manifest_begin destination_dirs)
  set(_quadron_manifest "$ENV{QUADRON_INSTALL_MANIFEST}")
  set(_quadron_made_dirs)
  set(_quadron_earlier)
  if(_quadron_manifest)
    cmake_path(GET _quadron_manifest PARENT_PATH _quadron_manifest_dir)
    foreach(_quadron_dir IN ITEMS ${destination_dirs} "${_quadron_manifest_dir}")
      quadron_installed_dir(_quadron_dir "${_quadron_dir}")
      while(NOT _quadron_dir STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${_quadron_dir}"
          AND NOT IS_SYMLINK "$ENV{DESTDIR}${_quadron_dir}")
        list(APPEND _quadron_made_dirs "${_quadron_dir}/")
        cmake_path(GET _quadron_dir PARENT_PATH _quadron_dir)
      endwhile()
    endforeach()
    if(EXISTS "$ENV{DESTDIR}${_quadron_manifest}")
      file(STRINGS "$ENV{DESTDIR}${_quadron_manifest}" _quadron_earlier)
    endif()
  endif()
endmacro()

# quadron_manifest_finish(): writes the copy, after every other rule.
macro(quadron_manifest_finish)
  if(_quadron_manifest)
    set(_quadron_lines ${_quadron_earlier} ${CMAKE_INSTALL_MANIFEST_FILES} "${_quadron_manifest}"
      ${_quadron_made_dirs})
    list(REMOVE_DUPLICATES _quadron_lines)
    list(JOIN _quadron_lines "\n" _quadron_lines)
    message(STATUS "Installing: $ENV{DESTDIR}${_quadron_manifest}")
    file(WRITE "$ENV{DESTDIR}${_quadron_manifest}" "${_quadron_lines}\n")
    file(CHMOD "$ENV{DESTDIR}${_quadron_manifest}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endmacro()
