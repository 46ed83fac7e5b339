// SPDX-License-Identifier: MIT
#include "tests/support/result_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdio>

#include <fstream>
#include <iterator>
#include <random>

// Changes the surroundings of a test for as long as an object lives: the current directory, the
// file size limit, a lock on a file, or where standard error goes. The directory, limit and
// capture guards keep what they replace and put it back in their destructors, so nested ones of a
// kind must end in reverse order. HeldLock and StandardErrorCapture can also end early, through
// Release and Take, which mark the object as finished so that the destructor's own call does
// nothing. ReadFile and WriteFile move whole files as raw bytes.
ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("quadron-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // Left before it is removed, since Windows does not delete a directory that is some process's
  // current one.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // A test may have taken rights away from the directory, and without them its entries could not
  // be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
#ifdef _WIN32
  ClearReadOnly(path_);
#endif
  std::filesystem::remove_all(path_, ignored);
}

#ifndef _WIN32
FileSizeLimit::FileSizeLimit(long bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  previous_ = limit.rlim_cur;
  // The signal a write past the limit raises would end the process.
  signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit moves. The hard limit goes back as it was read, so the destructor may
  // raise the soft one again without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

#ifdef _WIN32
namespace {
// The lock is taken on one byte far past the end of any table, inside the range the
// record file locks: the two conflict, and the test may still read the table, which
// Windows' mandatory locks would refuse on a locked byte.
constexpr DWORD LockedByteOffsetHigh = 1 << 8;  // 2^40 bytes in
constexpr DWORD LockedByteCount = 1;
constexpr unsigned PipeBytes = 64 * 1024;

OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.OffsetHigh = LockedByteOffsetHigh;
  return at;
}
}  // namespace

std::ostream& operator<<(std::ostream& out, const FileIdentity& identity) {
  return out << "volume " << identity.volume << ", index " << identity.index << ", " << identity.links << " links";
}

FileIdentity IdentityOf(const std::filesystem::path& path) {
  // No access asked: the identity of a file is read even while others write it.
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return {};
  // The index arrives in two 32-bit halves: high 1 and low 2 make 0x100000002.
  return {.volume = info.dwVolumeSerialNumber,
          .index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          .links = info.nNumberOfLinks};
}

void ClearReadOnly(const std::filesystem::path& tree) {
  std::error_code error;
  // An error while opening or advancing ends the walk instead of throwing.
  for (std::filesystem::recursive_directory_iterator entry(tree, error), end; !error && entry != end;
       entry.increment(error)) {
    const DWORD attributes = GetFileAttributesW(entry->path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      // Clears one bit and keeps the rest: 0x21, read-only and archive, becomes 0x20.
      SetFileAttributesW(entry->path().c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
  }
}

HeldLock::HeldLock(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  file_ = reinterpret_cast<intptr_t>(file);
  OVERLAPPED at = LockedByte();
  // Without the flag to fail at once, this waits until the range is free.
  held_ = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, LockedByteCount, 0, &at) != 0;
}

void HeldLock::Release() {
  if (file_ == -1) return;
  const auto file = reinterpret_cast<HANDLE>(file_);
  if (held_) {
    OVERLAPPED at = LockedByte();
    UnlockFileEx(file, 0, LockedByteCount, 0, &at);
  }
  CloseHandle(file);
  file_ = -1;
  held_ = false;
}
#else
HeldLock::HeldLock(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  file_ = fd;
  // Waits while the lock is taken. It belongs to this opening of the file, so a second open in the
  // same process conflicts with it too.
  held_ = flock(fd, LOCK_EX) == 0;
}

void HeldLock::Release() {
  if (file_ == -1) return;
  close(static_cast<int>(file_));  // which releases the lock
  file_ = -1;
  held_ = false;
}
#endif

StandardErrorCapture::StandardErrorCapture() {
  int ends[2];
#ifdef _WIN32
  if (_pipe(ends, PipeBytes, _O_BINARY | _O_NOINHERIT) != 0) return;
#else
  if (pipe2(ends, O_CLOEXEC) != 0) return;
#endif
  // Text already buffered goes to the old standard error, not into the capture.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  dup2(ends[1], STDERR_FILENO);
  // Standard error is now the pipe's one writing end here. With this one left open, the loop in
  // Take would wait for more instead of reaching the end.
  close(ends[1]);
  reading_ = ends[0];
}

StandardErrorCapture::~StandardErrorCapture() { Take(); }

std::string StandardErrorCapture::Take() {
  // True after an earlier Take, and also when the pipe could not be made.
  if (saved_ < 0) return {};
  // Pushes buffered text into the pipe while standard error still leads there.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);  // the pipe's last writing end goes
  close(saved_);
  saved_ = -1;
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(reading_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(reading_);
  reading_ = -1;
  return text;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no white space, so every byte counts. A file that does not open
  // gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
