# SPDX-License-Identifier: MIT
# What make install puts in place, checked by the validators of each kind of file and
# installed into scratch directories from this build; the launcher started as the
# desktop starts it; the Debian package. A case whose tools are missing is skipped.
set(install_test ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh)
set(install_test_environment
  "QUADRON_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUADRON_BUILD_DIR=${CMAKE_BINARY_DIR};QUADRON_SNAPSHOT=$<TARGET_FILE:headless_snapshot>"
  "QUADRON_VERSION=${PROJECT_VERSION};QUADRON_RELEASE_DATE=${QUADRON_RELEASE_DATE}")

# The version and date of the release in the manual page and the metainfo, and
# debian/changelog following them: no install, so the package build runs it too.
quadron_add_test(NAME install.version COMMAND ${install_test} version
  LABELS package TIMEOUT 60 SKIP_RETURN_CODE 77 ENVIRONMENT ${install_test_environment})

# The rest install into scratch directories, start the launcher, play as other users
# (as root) and build the package: the package build leaves them out.
option(QUADRON_INSTALL_TESTS
  "Test what make install and the Debian package put in place (installs into scratch directories, builds the package)" ON)
if(NOT QUADRON_INSTALL_TESTS)
  return()
endif()

set(install_cases desktop-entry metainfo manual install-uninstall home-install launcher-refuses launcher-tells)
# The real program in a window under a private X server.
if(QUADRON_WINDOW_TESTS)
  list(APPEND install_cases launcher)
endif()
quadron_add_test(NAME install.@CASE@ CASES ${install_cases} COMMAND ${install_test} @CASE@
  LABELS install TIMEOUT 120 SKIP_RETURN_CODE 77 ENVIRONMENT ${install_test_environment})

# The table that all the players of a machine share, written by the program installed
# set-group-ID: played by other users (root only), each case in a /var of its own.
set(shared_table_cases players other-directory group-members cannot-give-up)
foreach(kind link hard-link player-owned executable fifo directory missing)
  list(APPEND shared_table_cases fixed-path-${kind})
endforeach()
if(QUADRON_WINDOW_TESTS)
  list(APPEND shared_table_cases launcher-window)
endif()
quadron_add_test(NAME install.shared-table.@CASE@ CASES ${shared_table_cases}
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/shared_table_test.sh @CASE@
  LABELS install TIMEOUT 120 SKIP_RETURN_CODE 77
  ENVIRONMENT ${install_test_environment} QUADRON_SHARED_TABLE_DIR=${QUADRON_SHARED_TABLE_DIR})

# The package is built from the source tree into build-deb/, and make install, make
# clean and make uninstall run in a copy of the tree with a build of its own, whatever
# build runs the tests: once each, from the normal build. The package's own test
# (debian/tests/play, as autopkgtest runs it) then plays the package that install.deb
# built, in a window.
if(NOT QUADRON_SANITIZE AND NOT QUADRON_FUZZ)
  quadron_add_test(NAME install.deb COMMAND ${install_test} deb
    LABELS package TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT ${install_test_environment}
    PROPERTIES RESOURCE_LOCK build-deb FIXTURES_SETUP quadron-deb)
  quadron_add_test(NAME install.clean-uninstall COMMAND ${install_test} clean-uninstall
    LABELS install TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT ${install_test_environment})
  if(QUADRON_WINDOW_TESTS)
    quadron_add_test(NAME install.deb-play COMMAND ${install_test} deb-play
      LABELS package TIMEOUT 120 SKIP_RETURN_CODE 77 ENVIRONMENT ${install_test_environment}
      PROPERTIES RESOURCE_LOCK build-deb FIXTURES_REQUIRED quadron-deb)
  endif()
endif()
