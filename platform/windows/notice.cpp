// SPDX-License-Identifier: MIT
// Notices on Windows: the C runtime's standard error, which the backend shows in a
// message box where the program has no console (platform/windows/windows_backend.cpp).

#include "platform/notice.h"

#include <cstdio>

void WriteNotice(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
