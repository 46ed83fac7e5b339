// SPDX-License-Identifier: MIT
#pragma once
// The system's own words for one of its error codes, without the full stop and line end
// its messages close with.

#include <windows.h>

#include <string>

inline std::string SystemMessage(DWORD systemError) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, systemError, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "system error " + std::to_string(systemError);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}
