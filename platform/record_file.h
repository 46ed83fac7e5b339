#pragma once
// Files of fixed-size records. No operation stops the program or reports anything:
// a failure only sets the pending error status, which TakeErrorStatus hands over
// and clears, and no operation refuses to run because an earlier one failed.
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
// A file that does not exist yet is made complete before it gets its name, so that it
// never appears empty or half written. Where the name is a symbolic link, the file it
// points to gets the contents and the link stays.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum RecordFileStatus : int {
  RecordFileOk = 0,
  RecordFileNotOpen = 1,       // the operation needs an open file
  RecordFileNotFound = 2,      // no such file
  RecordFileAccessDenied = 3,  // not openable for reading and writing
  RecordFileShortRead = 4,     // fewer bytes left than a record holds
  RecordFileWriteFailed = 5,   // a write, the flush or the replacement failed
  RecordFileOtherFailure = 6,
  RecordFileLocked = 7,        // another program held the file's lock too long
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // An open file is closed; new contents not yet put in place by Close are dropped.
  ~RecordFile();

  // Opens an existing file for reading and writing, at its first record.
  void OpenExisting(std::string_view name, int recordSize);
  // Opens an empty file of that name at its first record; the old contents, if any,
  // stay in place until Close. Fails where the existing file is not openable for
  // reading and writing, or is not a regular file.
  void Create(std::string_view name, int recordSize);
  // Takes the exclusive lock of the open file, waiting a little while for another
  // program to release it. Held until Close.
  void LockForUpdate();
  // The open file is being replaced from here on, as after Create: the writes that
  // follow are its new contents, put in place by Close. The lock, if held, stays.
  void Rewrite();
  // Copies the next record into the first recordSize bytes of `record`. Where fewer
  // bytes are left, copies those into its first bytes, keeps the rest and sets the
  // status; where the file is not open, copies nothing and sets the status.
  void ReadRecord(std::span<uint8_t> record);
  // Writes the first recordSize bytes of `record` as the next record. A write after
  // OpenExisting changes that record and leaves the rest of the file as it was.
  void WriteRecord(std::span<const uint8_t> record);
  void Close();
  int TakeErrorStatus();
  bool IsOpen() const { return mode_ != Mode::Closed; }
  // What went wrong at the last failure, in the system's words ("No space left on
  // device"); empty when nothing has failed.
  const std::string& FailureReason() const { return failureReason_; }

 private:
  enum class Mode { Closed, Reading, Writing };

  void Fail(int status, int error);
  bool Usable(size_t recordBytes);
  bool Lock();
  void Commit();
  void CommitNewFile();
  void Discard();

  int fd_ = -1;
  int recordSize_ = 0;
  Mode mode_ = Mode::Closed;
  bool locked_ = false;
  bool lockRefused_ = false;
  bool writeFailed_ = false;      // a write was lost, so Close must not put anything in place
  std::vector<uint8_t> contents_;  // the new contents, while writing
  size_t position_ = 0;           // of the next write into contents_
  std::string target_;            // the file's name
  int status_ = RecordFileOk;
  std::string failureReason_;
};

// Test seams. The writes of record files fail once this many more bytes have been
// written, as on a full disk; a negative count (the default) never fails.
void InjectRecordWriteFailureAfter(long bytes);
// How long a lock held by another program is waited for (the default: two seconds).
void SetRecordLockPatience(std::chrono::milliseconds patience);
