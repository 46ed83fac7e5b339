// SPDX-License-Identifier: MIT
#pragma once
// A scratch directory as the current directory, whole files as bytes, and the faults
// of files that the tests put the game through.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

#ifndef _WIN32
// While it lives, no file of this process may grow past `bytes` (RLIMIT_FSIZE): writes
// beyond it fail with EFBIG, as on a disk that refuses them, root's too. Windows has no
// such limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long previous_;  // the limit before
};
#endif

// The exclusive lock on a file that another program would hold, as a run of the game
// does while it saves: taken when made, held until Release or the end of its life.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& path);
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }
  void Release();

 private:
  intptr_t file_ = -1;  // a descriptor, or on Windows a handle
  bool held_ = false;
};

// Takes what the program writes on standard error while it lives, through a pipe (a
// file could not grow under a FileSizeLimit). Holds up to a pipe's buffer, 64 KiB.
class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
  // Ends the capture and gives what was written.
  std::string Take();

 private:
  int saved_ = -1;
  int reading_ = -1;
};

#ifdef _WIN32
// What tells one file from another on Windows, its volume and file index, and how many
// names (hard links) it has.
struct FileIdentity {
  uint32_t volume = 0;
  uint64_t index = 0;
  uint32_t links = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FileIdentity& identity);
// The identity of the file at `path`; all zero where it cannot be opened.
FileIdentity IdentityOf(const std::filesystem::path& path);

// Takes the read-only attribute off everything under `tree`, which Windows would not
// remove with it.
void ClearReadOnly(const std::filesystem::path& tree);
#endif

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
