# Removes what installs from a build put into one place, by their record
# (install_steps.cmake): the files, then the directories they made, deepest first and
# each only once it is empty. Directories that were there before are left, and so is
# anything in them that the installs did not put there.
#
#   DESTDIR=... cmake -D QUADRON_BUILD_DIR=BUILD -D QUADRON_PREFIX=PREFIX -P packaging/uninstall.cmake
#
# with the DESTDIR (or none) and the prefix of the install.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_steps.cmake)

if(NOT QUADRON_BUILD_DIR OR NOT QUADRON_PREFIX)
  message(FATAL_ERROR "usage: cmake -D QUADRON_BUILD_DIR=BUILD -D QUADRON_PREFIX=PREFIX -P uninstall.cmake")
endif()
quadron_install_record(record "${QUADRON_BUILD_DIR}" "$ENV{DESTDIR}" "${QUADRON_PREFIX}")
if(NOT EXISTS "${record}")
  message(NOTICE "No install from ${QUADRON_BUILD_DIR} into DESTDIR '$ENV{DESTDIR}' and prefix "
    "'${QUADRON_PREFIX}' is recorded; nothing was removed.")
  message(FATAL_ERROR "Nothing to uninstall")
endif()

file(STRINGS "${record}" lines)
set(files)
set(dirs)
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.+)$")
    list(APPEND files "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^dir (.+)$")
    list(APPEND dirs "${CMAKE_MATCH_1}")
  endif()
endforeach()

foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR (EXISTS "${file}" AND NOT IS_DIRECTORY "${file}"))
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  elseif(IS_DIRECTORY "${file}")
    message(STATUS "Left alone, now a directory: ${file}")
  endif()
endforeach()

# A directory sorts after every directory above it.
list(SORT dirs ORDER DESCENDING)
foreach(dir IN LISTS dirs)
  if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
    # rmdir removes a directory only when it is empty.
    execute_process(COMMAND rmdir -- "${dir}" RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      message(STATUS "Left, not empty: ${dir}")
    else()
      message(STATUS "Removing: ${dir}")
    endif()
  endif()
endforeach()

file(REMOVE "${record}")
