// SPDX-License-Identifier: MIT
#include "game/main_loop.h"
#include "platform/shared_record_file.h"
#include "results/result_file.h"

int main() {
  // Before anything else runs: the table that all players share is opened with the
  // right of the group the program may be installed with, which is then given up.
  OpenSharedRecordFile(ResultFileName);
  MainLoop();
}
