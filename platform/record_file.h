// SPDX-License-Identifier: MIT
#pragma once
// Files of fixed-size records. No operation stops the program or reports anything:
// a failure only sets the pending error status, which TakeErrorStatus hands over
// and clears, and no operation refuses to run because an earlier one failed. The
// status and FailureReason tell the first failure since the status was last taken.
//
// Writing keeps the file itself. After Create (or Rewrite) the new contents gather in
// memory, and Close puts them into the existing file with a single write at its start,
// then cuts the file to that length and flushes it to disk. So the file keeps its
// owner, group, mode and hard links; no write access to its directory is needed; a
// file as long as before needs no new disk blocks, so a full disk does not stop it;
// and a kill leaves either the old contents or the new, since one small write is never
// cut in two. Close takes an exclusive lock on the file for the write, so that two
// programs never write it at once; LockForUpdate takes it earlier, to read the file and
// write it back with nobody in between. A lock held elsewhere is waited for a little
// while, then the write is given up as failed.
//
// Only a regular file with a write permission bit is opened, for reading and writing.
// A file that does not exist yet is made under its own name, complete before it has
// it, never through a symbolic link. A symbolic link is followed only where the player
// would follow it: every link on the way made by the player or by root, or lying in a
// directory that nobody else may write to. Any other link, and a link to nothing, is
// a file that may not be written, like a read-only one.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // An open file is closed; new contents not yet put in place by Close are dropped.
  ~RecordFile();

  // Opens an existing file for reading, at its first record.
  void OpenExisting(std::string_view name, int recordSize);
  // Opens an empty file of that name for writing; the old contents, if any, stay in
  // place until Close. Fails where an existing file could not be opened by OpenExisting.
  void Create(std::string_view name, int recordSize);
  // Takes the exclusive lock of the open file, waiting a little while for another
  // program to release it. Held until Close.
  void LockForUpdate();
  // The open file is being replaced from here on, as after Create: the writes that
  // follow are its new contents, put in place by Close. The lock, if held, stays.
  void Rewrite();
  // Copies the next record into the first recordSize bytes of `record`. Where fewer
  // bytes are left, copies those into its first bytes, keeps the rest and sets the
  // status; where the file is not open for reading, copies nothing and sets the status.
  void ReadRecord(std::span<uint8_t> record);
  // Adds the first recordSize bytes of `record` to the new contents.
  void WriteRecord(std::span<const uint8_t> record);
  void Close();
  // 0, or the system's error number of the first failure since the last call.
  int TakeErrorStatus();
  bool IsOpen() const { return mode_ != Mode::Closed; }
  // What went wrong at the failure the status tells of, in the system's words ("No
  // space left on device") or, for a link refused, our own; empty before any failure.
  const std::string& FailureReason() const { return failureReason_; }

 private:
  enum class Mode { Closed, Reading, Writing };

  void Fail(int error, std::string reason = {});
  bool Usable(Mode wanted, size_t recordBytes);
  bool Lock();
  void Commit();
  void Discard();

  int fd_ = -1;  // -1 while writing a file still to be made
  int recordSize_ = 0;
  Mode mode_ = Mode::Closed;
  bool locked_ = false;
  bool lockRefused_ = false;
  std::vector<uint8_t> contents_;  // the new contents, while writing
  std::string name_;
  int status_ = 0;
  std::string failureReason_;
};

// How long a lock held by another program is waited for (the default: two seconds).
void SetRecordLockPatience(std::chrono::milliseconds patience);
