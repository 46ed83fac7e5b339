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

// Opens an existing file for reading and writing: a regular file that may be written.
Failure OpenForUpdate(const std::string& name, int& fd);
// Takes the exclusive lock of the open file if nobody else holds it: EWOULDBLOCK when
// another program does.
Failure TryLock(int fd);
// Lets the lock go; closing the file lets it go too.
void Unlock(int fd);
// Reads up to `wanted` bytes from the file's position; `got` is 0 at its end.
Failure ReadSome(int fd, uint8_t* into, size_t wanted, size_t& got);
// Puts `bytes` in place as the whole contents of the open file, and flushes it to disk.
Failure PutInPlace(int fd, const std::vector<uint8_t>& bytes);
// Makes `name`, which did not exist, with `bytes` as its contents, complete before it
// has its name. EEXIST: something of that name appeared meanwhile; nothing was changed.
Failure MakeNewFile(const std::string& name, const std::vector<uint8_t>& bytes);
void Close(int fd);

}  // namespace record_system
