# The steps of an install that CMake's own rules do not take, run from the install
# script (cmake_install.cmake) that packaging/install.cmake writes, and the record
# that packaging/uninstall.cmake removes by.
#
# The record of an install is kept in the build tree, one for each place installed
# into (DESTDIR and prefix): every file the install put in place and every directory
# it had to make. Installing into the same place again adds to it, so that uninstall
# removes what all of those installs put there; installs into other places (a scratch
# DESTDIR, another prefix) keep records of their own and leave it alone.
#
# The steps are macros: file(INSTALL) adds to CMAKE_INSTALL_MANIFEST_FILES of the
# scope it runs in, which has to be the install script's.

# quadron_install_record(VAR BUILD_DIR DESTDIR PREFIX): in VAR, the record of an install
# from BUILD_DIR into DESTDIR and PREFIX.
function(quadron_install_record var build_dir destdir prefix)
  cmake_path(ABSOLUTE_PATH build_dir NORMALIZE)
  cmake_path(ABSOLUTE_PATH prefix NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
  if(NOT destdir STREQUAL "")
    cmake_path(ABSOLUTE_PATH destdir NORMALIZE)
    string(REGEX REPLACE "(.)/$" "\\1" destdir "${destdir}")
  endif()
  string(MD5 key "${destdir}\n${prefix}")
  set(${var} "${build_dir}/install-records/${key}.txt" PARENT_SCOPE)
endfunction()

# quadron_install_staging(VAR RECORD): in VAR, the directory where the files made for
# the install of RECORD wait for it; it is removed once the install is done.
function(quadron_install_staging var record)
  cmake_path(GET record STEM key)
  cmake_path(GET record PARENT_PATH records)
  cmake_path(GET records PARENT_PATH build_dir)
  set(${var} "${build_dir}/install-staging/${key}" PARENT_SCOPE)
endfunction()

# quadron_install_begin(BUILD_DIR "DIR;DIR...") notes which of the directories the
# install writes into (relative to the prefix, or absolute) are missing, and every
# missing directory above them: those the install makes, and uninstall may remove.
macro(quadron_install_begin build_dir destination_dirs)
  set(_quadron_build_dir "${build_dir}")
  quadron_install_record(_quadron_record "${_quadron_build_dir}" "$ENV{DESTDIR}" "${CMAKE_INSTALL_PREFIX}")
  # The launcher and the desktop entry are made there first.
  quadron_install_staging(_quadron_staging "${_quadron_record}")
  set(_quadron_made_dirs)
  foreach(_quadron_dir IN ITEMS ${destination_dirs})
    cmake_path(ABSOLUTE_PATH _quadron_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
    set(_quadron_dir "$ENV{DESTDIR}${_quadron_dir}")
    while(NOT EXISTS "${_quadron_dir}" AND NOT IS_SYMLINK "${_quadron_dir}")
      list(APPEND _quadron_made_dirs "${_quadron_dir}")
      cmake_path(GET _quadron_dir PARENT_PATH _quadron_parent)
      if(_quadron_parent STREQUAL _quadron_dir OR _quadron_parent STREQUAL "")
        break()
      endif()
      set(_quadron_dir "${_quadron_parent}")
    endwhile()
  endforeach()
  # What an earlier install into the same place made and put there is still ours.
  set(_quadron_earlier_files)
  if(EXISTS "${_quadron_record}")
    file(STRINGS "${_quadron_record}" _quadron_lines)
    foreach(_quadron_line IN LISTS _quadron_lines)
      if(_quadron_line MATCHES "^dir (.+)$")
        if(IS_DIRECTORY "${CMAKE_MATCH_1}")
          list(APPEND _quadron_made_dirs "${CMAKE_MATCH_1}")
        endif()
      elseif(_quadron_line MATCHES "^file (.+)$")
        list(APPEND _quadron_earlier_files "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES _quadron_made_dirs)
endmacro()

# The directory DIR (relative to the prefix, or absolute) in VAR, absolute, without
# DESTDIR: where the installed file will be found.
function(quadron_installed_dir var dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# quadron_install_launcher(TEMPLATE GAMES_DIR): the launcher, naming the program
# beside it by its full path (a quoted word of the shell).
macro(quadron_install_launcher template games_dir)
  quadron_installed_dir(_quadron_games "${games_dir}")
  string(REPLACE "'" "'\\''" QUADRON_PROGRAM "${_quadron_games}/quadron")
  configure_file("${template}" "${_quadron_staging}/quadron-launcher" @ONLY)
  file(INSTALL DESTINATION "${_quadron_games}" TYPE PROGRAM FILES "${_quadron_staging}/quadron-launcher")
endmacro()

# quadron_install_desktop_entry(TEMPLATE GAMES_DIR APPLICATIONS_DIR): the desktop entry,
# whose Exec names the launcher by its full path, quoted where the path needs it by
# the desktop entry's rules (quoting, then the escapes of a string value).
macro(quadron_install_desktop_entry template games_dir applications_dir)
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
  configure_file("${template}" "${_quadron_staging}/quadron.desktop" @ONLY)
  file(INSTALL DESTINATION "${_quadron_applications}" TYPE FILE FILES "${_quadron_staging}/quadron.desktop")
endmacro()

# quadron_install_finish(): writes the record, after every other rule.
macro(quadron_install_finish)
  # The manifest names the files as installed, without DESTDIR.
  set(_quadron_files ${_quadron_earlier_files})
  foreach(_quadron_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND _quadron_files "$ENV{DESTDIR}${_quadron_file}")
  endforeach()
  list(REMOVE_DUPLICATES _quadron_files)
  file(WRITE "${_quadron_record}"
    "# Installed by QUADRON's build in ${_quadron_build_dir}, into DESTDIR '$ENV{DESTDIR}' and prefix '${CMAKE_INSTALL_PREFIX}'\n")
  foreach(_quadron_dir IN LISTS _quadron_made_dirs)
    file(APPEND "${_quadron_record}" "dir ${_quadron_dir}\n")
  endforeach()
  foreach(_quadron_file IN LISTS _quadron_files)
    file(APPEND "${_quadron_record}" "file ${_quadron_file}\n")
  endforeach()
  file(REMOVE_RECURSE "${_quadron_staging}")
  message(STATUS "Recorded for uninstall: ${_quadron_record}")
endmacro()
