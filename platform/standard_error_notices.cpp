// SPDX-License-Identifier: MIT
// The player's notices on the C runtime's standard error, for the headless tests built
// for Windows (the POSIX systems write them without waiting, platform/posix/notice.cpp).

#include <cstdio>

#include "platform/backend.h"

namespace platform::backend {

void TellPlayer(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace platform::backend
