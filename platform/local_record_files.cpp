// SPDX-License-Identifier: MIT
// The record-file notices of backends whose record files are the system's own files,
// outliving the program and shared with other runs by the files' own locks: there is
// no copy to keep and no other lock to take (the browser's backend keeps both).

#include "platform/backend.h"

namespace platform::backend {

void RecordFileWritten(const std::string& /*path*/, std::span<const uint8_t> /*contents*/) {}
std::string RecordFileCopyRefused() { return {}; }
void RecordFileOpening(const std::string& /*path*/) {}
bool RecordFileLocking(const std::string& /*path*/, std::chrono::milliseconds /*patience*/) { return true; }
void RecordFileUnlocked(const std::string& /*path*/) {}

}  // namespace platform::backend
