# SPDX-License-Identifier: MIT
# Playing as other users of the machine, for the tests that run as root. Sourced.

# as_user UID GID GROUPS COMMAND...: COMMAND as that user, with those supplementary
# groups (comma-separated, or - for none).
as_user() {
  local uid=$1 gid=$2 groups=$3
  shift 3
  if [ "$groups" = - ]; then
    setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"
  else
    setpriv --reuid="$uid" --regid="$gid" --groups="$groups" -- "$@"
  fi
}
