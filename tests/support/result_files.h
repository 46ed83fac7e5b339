#pragma once
// A scratch directory as the current directory, and whole files as bytes.

#include <filesystem>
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

// While it lives, no file of this process may grow past `bytes` (RLIMIT_FSIZE): writes
// beyond it fail with EFBIG, as on a disk that refuses them, root's too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long previous_;  // the limit before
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

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
