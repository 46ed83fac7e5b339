// SPDX-License-Identifier: MIT
// Windows programs are never started with rights beyond the player's, as a POSIX
// set-group-ID program is: there is nothing to open with them nor to give up, and a
// table shared by the players of a machine is shared by its own permissions.

#include "platform/shared_record_file.h"

void OpenSharedRecordFile(const char* /*name*/) {}
