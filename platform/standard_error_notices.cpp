// SPDX-License-Identifier: MIT
// The player's notices on the systems where a program always has a standard error to
// write them on, or a place that stands for one (a terminal, a log, the browser's
// console and page).

#include <cstdio>

#include "platform/backend.h"

namespace platform::backend {

void TellPlayer(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace platform::backend
