# SPDX-License-Identifier: MIT
# A /var of the test's own, for the tests of the table that all players share, whose
# place (/var/games/quadron) is fixed when the program is built. Sourced.
#
# enter_private_namespace "$@": first thing in a test script, before it makes anything:
# runs the script again, as root, in a mount namespace of its own. Returns 1 in the
# script as started where there is no such namespace to be had (not root, no unshare);
# inside it returns 0.
#
# private_var DIR: then, inside it, /var becomes the system's seen through an overlay
# whose changes live in memory: what the test makes under /var (/var/games/quadron)
# never reaches the system's /var, and goes with the namespace when the test ends;
# other tests, in namespaces of their own, never see it. DIR (a directory that is there,
# in the test's scratch directory) gets a file system of its own without nosuid, for the
# set-group-ID programs of the test: they are started set-group-ID whatever the options
# of the file system the scratch directory is on. Returns 1 where the overlay cannot be
# had.
enter_private_namespace() {
  local here
  here=$(readlink /proc/self/ns/mnt)
  # The namespace the script was started in is named in the environment: a script in
  # another is the one run again.
  [ -n "${QUADRON_STARTED_IN_NAMESPACE-}" ] && [ "$here" != "$QUADRON_STARTED_IN_NAMESPACE" ] && return 0
  [ "$(id -u)" -eq 0 ] && [ -n "$here" ] && command -v unshare >/dev/null 2>&1 || return 1
  unshare --mount --propagation private true 2>/dev/null || return 1
  QUADRON_STARTED_IN_NAMESPACE=$here exec unshare --mount --propagation private "$BASH" "$0" "$@"
}

# Never over the /var of the namespace the system's first process is in (where that can
# be seen).
private_var() {
  [ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/1/ns/mnt)" ] &&
    mount -t tmpfs -o mode=0755 quadron-test "$1" 2>/dev/null &&
    mkdir "$1/.var-upper" "$1/.var-work" &&
    mount -t overlay quadron-test -o "lowerdir=/var,upperdir=$1/.var-upper,workdir=$1/.var-work" /var 2>/dev/null
}
