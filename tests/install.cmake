# What make install puts in place, checked by the validators of each kind of file and
# installed into scratch directories from this build; the launcher started as the
# desktop starts it; the Debian package. A case whose tools are missing is skipped.
set(install_test ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh)
set(install_test_environment
  "QUADRON_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUADRON_BUILD_DIR=${CMAKE_BINARY_DIR};QUADRON_SNAPSHOT=$<TARGET_FILE:headless_snapshot>")

set(install_cases desktop-entry metainfo manual install-uninstall launcher-refuses)
# The real program in a window under a private X server.
if(QUADRON_WINDOW_TESTS)
  list(APPEND install_cases launcher)
endif()
foreach(install_case ${install_cases})
  add_test(NAME install.${install_case} COMMAND ${install_test} ${install_case})
  set_tests_properties(install.${install_case} PROPERTIES
    TIMEOUT 120 SKIP_RETURN_CODE 77 ENVIRONMENT "${install_test_environment}")
endforeach()

# The package is built from the source tree into build-deb/, and make install, make
# clean and make uninstall run in a copy of the tree with a build of its own, whatever
# build runs the tests: once each, from the normal build.
if(NOT QUADRON_SANITIZE AND NOT QUADRON_FUZZ)
  add_test(NAME install.deb COMMAND ${install_test} deb)
  add_test(NAME install.clean-uninstall COMMAND ${install_test} clean-uninstall)
  set_tests_properties(install.deb install.clean-uninstall PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT "${install_test_environment}")
  set_tests_properties(install.deb PROPERTIES RESOURCE_LOCK build-deb)
endif()
