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
// cut in two. A write that could not be made whole is not made at all. Close takes an
// exclusive lock on the file for the write, so that two programs never write it at
// once; LockForUpdate takes it earlier, to read the file and write it back with nobody
// in between. A lock held elsewhere is waited for while it changes hands (each program
// that holds it writes the file), and given up when it has not for a little while: the
// write then fails. While it waits the program's window is answered.
//
// Only a regular file is opened. One that may not be written (it has no write
// permission bit, or lies on a read-only medium) is opened for reading only: it is
// read, and every write of it fails, for the reason WhyReadOnly gives. A file that does
// not exist yet is made under its own name, complete before it has it, never through a
// symbolic link. A symbolic link is followed only where the player would follow it:
// every link on the way made by the player or by root, or lying in a directory that
// nobody else may write to. Any other link, and a link to nothing, is refused; so is,
// in a directory that others may write to, a file with a second name (a hard link).
// A refused file is neither read nor written.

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

  // Opens an existing file for reading, at its first record; for writing too, where it
  // may be written.
  void OpenExisting(std::string_view name, int recordSize);
  // Opens an empty file of that name for writing; the old contents, if any, stay in
  // place until Close. Fails where an existing file could not be opened by OpenExisting
  // or may not be written.
  void Create(std::string_view name, int recordSize);
  // Takes the exclusive lock of the open file, waiting while another program holds it
  // (see above). Held until Close.
  void LockForUpdate();
  // The open file is being replaced from here on, as after Create: the writes that
  // follow are its new contents, put in place by Close. The lock, if held, stays. Fails
  // on a file that may not be written.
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
  // The last OpenExisting found nothing at all of that name: the file is still to be made.
  bool Missing() const { return missing_; }
  // The open file holds no bytes.
  bool IsEmpty() const;
  // Why the open file may not be written, in the system's words ("Read-only file
  // system"); empty where it may.
  const std::string& WhyReadOnly() const { return readOnlyReason_; }
  // What went wrong at the failure the status tells of, in the system's words ("No
  // space left on device") or, for a file refused, our own; empty before any failure.
  const std::string& FailureReason() const { return failureReason_; }

 private:
  enum class Mode { Closed, Reading, Writing };

  void Fail(int error, std::string reason = {});
  bool Usable(Mode wanted, size_t recordBytes);
  void Attach(int fd, std::string_view name, int recordSize, Mode mode);
  bool Lock();
  void Commit();
  void Discard();

  int fd_ = -1;  // -1 while writing a file still to be made
  int recordSize_ = 0;
  Mode mode_ = Mode::Closed;
  bool locked_ = false;
  bool lockRefused_ = false;
  bool missing_ = false;
  int readOnly_ = 0;  // the error that keeps the open file from being written, or 0
  std::string readOnlyReason_;
  std::vector<uint8_t> contents_;  // the new contents, while writing
  std::string name_;
  int status_ = 0;
  std::string failureReason_;
};

// How long a lock held by another program is waited for without its changing hands:
// two seconds unless changed; read each time a file's lock is taken.
extern std::chrono::milliseconds RecordLockPatience;

// Whether a failure with this error number tells of the file itself, rather than of a
// moment's trouble of the system (EIO, ENOMEM, another program's hold): the name holds
// no file this program may read and write (no permission, a directory, not a regular
// file, a link refused), so writing it would fail for the same reason.
bool FailureTellsOfTheFile(int error);
