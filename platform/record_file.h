#pragma once
// Files of fixed-size records. No operation stops the program or reports anything:
// a failure only sets the pending error status, which TakeErrorStatus hands over
// and clears, and no operation refuses to run because an earlier one failed.
//
// Writing is safe: after Create the new contents go to a temporary file beside
// the target, which takes the target's place only when Close finds every write
// flushed to disk. A crash, a kill or a full disk during the writes leaves the old
// file whole; a failed replacement leaves no temporary file behind. Where the name
// is a symbolic link, the file it points to gets the new contents and the link stays.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum RecordFileStatus : int {
  RecordFileOk = 0,
  RecordFileNotOpen = 1,       // the operation needs an open file
  RecordFileNotFound = 2,      // no such file
  RecordFileAccessDenied = 3,  // not openable for reading and writing
  RecordFileShortRead = 4,     // fewer bytes left than a record holds
  RecordFileWriteFailed = 5,   // a write, the flush or the replacement failed
  RecordFileOtherFailure = 6,
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // An open file is closed; a replacement not yet closed is discarded.
  ~RecordFile();

  // Opens an existing file for reading and writing, at its first record.
  void OpenExisting(std::string_view name, int recordSize);
  // Opens an empty file of that name at its first record; the old contents, if any,
  // stay in place until Close. Fails where the existing file is not openable for
  // reading and writing, or is not a regular file.
  void Create(std::string_view name, int recordSize);
  // Copies the next record into the first recordSize bytes of `record`. Where fewer
  // bytes are left, copies those into its first bytes, keeps the rest and sets the
  // status; where the file is not open, copies nothing and sets the status.
  void ReadRecord(std::span<uint8_t> record);
  // Writes the first recordSize bytes of `record` as the next record.
  void WriteRecord(std::span<const uint8_t> record);
  void Close();
  int TakeErrorStatus();

 private:
  void Fail(int status);
  bool Usable(size_t recordBytes);
  void Adopt(int fd, std::string target, bool replacing);
  bool BeginReplacement();
  void CommitReplacement();
  void Discard();

  int fd_ = -1;
  int recordSize_ = 0;
  int status_ = RecordFileOk;
  bool writeFailed_ = false;   // a write was lost, so Close must not replace target_
  bool replacing_ = false;     // writes go to a temporary file that replaces target_
  std::string target_;         // the file that Close replaces
  std::string temporaryName_;  // the temporary file, when it has a name
};

// Test seam: the writes of record files fail once this many more bytes have been
// written, as on a full disk. A negative count (the default) never fails.
void InjectRecordWriteFailureAfter(long bytes);
