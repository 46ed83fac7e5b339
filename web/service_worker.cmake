# SPDX-License-Identifier: MIT
# Writes the site's service worker from its template: the list of the site's files (all
# of SITE but the worker itself, and index.html, which the worker keeps as the folder's
# page "./"), and a cache name made from the names and contents of them all, so that a
# build with any file changed has a cache of its own. The worker is rewritten only when
# that changes.
#
#   cmake -DSITE=DIR -DTEMPLATE=web/service-worker.js.in -P web/service_worker.cmake
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake")
endif()
set(worker service-worker.js)
file(GLOB entries RELATIVE "${SITE}" "${SITE}/*")
list(SORT entries)
set(files "\"./\"")
set(contents "")
foreach(entry IN LISTS entries)
  if(entry STREQUAL worker OR IS_DIRECTORY "${SITE}/${entry}")
    continue()
  endif()
  file(SHA256 "${SITE}/${entry}" digest)
  string(APPEND contents "${entry} ${digest}\n")
  if(NOT entry STREQUAL "index.html")
    string(APPEND files ", \"${entry}\"")
  endif()
endforeach()
string(SHA256 build "${contents}")
string(SUBSTRING "${build}" 0 16 build)
set(QUADRON_CACHE "quadron-${build}")
set(QUADRON_FILES "${files}")
configure_file("${TEMPLATE}" "${SITE}/${worker}" @ONLY)
