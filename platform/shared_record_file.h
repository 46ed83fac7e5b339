// SPDX-License-Identifier: MIT
#pragma once
// The record file that all the players of a machine share: one file in a directory
// fixed when the program is built (/var/games/quadron), which a group of the system's
// may write (games) and the players may not. The program is installed set-group-ID to
// that group; it opens that one file with the group's right, and then gives the right
// up for good, before anything else of the program runs. From then on the program has
// the player's rights alone, and the file is reached only through the descriptor
// opened then: the players write it by playing and in no other way.

// Called first in main, before the display, the fonts or anything the environment
// names is looked at. Where the program was started with a right beyond the player's
// (set-group-ID, or set-user-ID), opens `name` in the shared directory with it: by that
// fixed path alone, never through a symbolic link, and keeps it only where it is a
// regular file with one name, root's, of the program's group, which the group may write,
// with no permission beyond 0664. Then gives up every such right: real, effective and saved group (and
// user) become the player's; where they cannot, the program ends with one line on
// standard error and exit code 1. The file stays open only where it is the file `name`
// in the current directory leads to, the table the run uses: every later opening of a
// record file that is that same file is then a copy of its descriptor, and any other
// file is opened with the player's own rights.
void OpenSharedRecordFile(const char* name);
