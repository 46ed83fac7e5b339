# SPDX-License-Identifier: MIT
# make uninstall: removes what make install put under DESTDIR and a prefix, by the copy
# of the install's manifest kept there (install_steps.cmake): the files it names, the
# copy among them, then the directories the installs made, deepest first and each only
# once it is empty. Directories that were there before stay, and so does everything
# in them that the installs did not put there.
#
#   DESTDIR=... cmake -D QUADRON_INSTALL_MANIFEST=PREFIX/lib/quadron/install_manifest.txt -P packaging/uninstall.cmake
cmake_minimum_required(VERSION 3.25)

set(manifest "$ENV{DESTDIR}${QUADRON_INSTALL_MANIFEST}")
if(NOT QUADRON_INSTALL_MANIFEST OR NOT EXISTS "${manifest}")
  message(NOTICE "No install into DESTDIR '$ENV{DESTDIR}' and this prefix is recorded; nothing was removed.")
  message(FATAL_ERROR "Nothing to uninstall: there is no ${manifest}")
endif()

file(STRINGS "${manifest}" lines)
set(dirs)
foreach(line IN LISTS lines)
  if(line MATCHES "^(.*[^/])/$")
    list(APPEND dirs "$ENV{DESTDIR}${CMAKE_MATCH_1}")
  elseif(IS_SYMLINK "$ENV{DESTDIR}${line}" OR (EXISTS "$ENV{DESTDIR}${line}" AND NOT IS_DIRECTORY "$ENV{DESTDIR}${line}"))
    message(STATUS "Removing: $ENV{DESTDIR}${line}")
    file(REMOVE "$ENV{DESTDIR}${line}")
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
