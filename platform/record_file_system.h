// SPDX-License-Identifier: MIT
#pragma once
// What record files ask of the system that keeps them: platform/posix/ and
// platform/windows/ each give these to the shared record_file.cpp. A file is held as a
// descriptor of the C library; a failure is an error number of errno.h and, where the
// system's own words would mislead, words of ours. How long a lock is waited for is the
// shared class's to say.

#include <cstdint>
#include <string>
#include <vector>

namespace record_system {

struct Failure {
  int error = 0;
  std::string reason;  // empty: the shared class words the error
  explicit operator bool() const { return error != 0; }
};

// What shows that the open file was written: its length and the system's times of its
// last changes. Each program that holds the lock rewrites the file, so while another
// program's lock is waited for, a new state means that the lock has changed hands.
struct FileState {
  uint64_t size = 0;
  int64_t changed = 0;
  int64_t modified = 0;
  bool operator==(const FileState&) const = default;
};

// Our words for a name that holds no regular file (a FIFO, a device, a socket).
inline constexpr const char* NotRegularReason = "it is not a regular file";

// Opens an existing regular file for reading and, where it may be written, for writing
// too. Where it may not (no write permission, a read-only medium), it is opened for
// reading all the same and `readOnly` tells why, in the system's words as far as they
// go; otherwise `readOnly` is no failure.
Failure Open(const std::string& name, int& fd, Failure& readOnly);
Failure StateOf(int fd, FileState& state);
// Takes the exclusive lock of the open file if nobody else holds it: EWOULDBLOCK when
// another program does.
Failure TryLock(int fd);
// Lets the lock go; closing the file lets it go too.
void Unlock(int fd);
// Reads up to `wanted` bytes from the file's position; `got` is 0 at its end.
Failure ReadSome(int fd, uint8_t* into, size_t wanted, size_t& got);
// Puts `bytes` in place as the whole contents of the open file, and flushes it to disk.
// Where the whole cannot be written, the file stays as it was.
Failure PutInPlace(int fd, const std::vector<uint8_t>& bytes);
// Makes `name`, which did not exist, with `bytes` as its contents, complete before it
// has its name. EEXIST: something of that name appeared meanwhile; nothing was changed.
Failure MakeNewFile(const std::string& name, const std::vector<uint8_t>& bytes);
void Close(int fd);

}  // namespace record_system
