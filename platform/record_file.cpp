// SPDX-License-Identifier: MIT
// Record files: the rules of platform/record_file.h over the system's own calls
// (record_file_system.h, one file of them for each system).

#include "platform/record_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/record_file_system.h"

namespace {

using record_system::Failure;
using std::chrono::steady_clock;

constexpr std::chrono::milliseconds LockRetryInterval{10};
// However long a queue of other programs keeps moving, the wait ends after this.
constexpr std::chrono::seconds LongestLockWait{60};
// EWOULDBLOCK, whichever system said it: a lock or a file held by another program.
constexpr const char* LockedReason = "another program kept it locked";

// The file's lock, waited for while another program holds it: as long as the lock
// changes hands, which the file's state shows (every holder writes the file), up to
// `patience` from the last change and LongestLockWait in all. So runs that end together
// on slow storage each wait their turn, and one that hangs with the lock is not waited
// for long. The window is answered meanwhile.
Failure TakeLockWithin(int fd, std::chrono::milliseconds patience) {
  const auto start = steady_clock::now();
  auto lastChange = start;
  record_system::FileState seen;
  record_system::StateOf(fd, seen);
  for (;;) {
    const Failure failure = record_system::TryLock(fd);
    if (failure.error != EWOULDBLOCK) return failure;
    const auto now = steady_clock::now();
    record_system::FileState state;
    if (!record_system::StateOf(fd, state) && !(state == seen)) {
      seen = state;
      lastChange = now;
    }
    if (now - lastChange >= patience || now - start >= LongestLockWait) return failure;
    platform::WaitAnswering(LockRetryInterval);
  }
}

}  // namespace

std::chrono::milliseconds RecordLockPatience{2000};

RecordFile::~RecordFile() { Discard(); }

void RecordFile::OpenExisting(std::string_view name, int recordSize) {
  Discard();
  if (recordSize < 1) return Fail(EINVAL);
  platform::backend::RecordFileOpening(std::string(name));
  int fd = -1;
  Failure readOnly;
  if (Failure failure = record_system::Open(std::string(name), fd, readOnly)) {
    missing_ = failure.error == ENOENT;
    return Fail(failure.error, failure.reason);
  }
  Attach(fd, name, recordSize, Mode::Reading);
  if (readOnly) {
    readOnly_ = readOnly.error;
    readOnlyReason_ = readOnly.reason.empty() ? std::strerror(readOnly.error) : readOnly.reason;
  }
}

void RecordFile::Create(std::string_view name, int recordSize) {
  Discard();
  if (recordSize < 1) return Fail(EINVAL);
  platform::backend::RecordFileOpening(std::string(name));
  int fd = -1;
  Failure readOnly;
  const Failure failure = record_system::Open(std::string(name), fd, readOnly);
  // Only a name with nothing under it at all is made anew.
  if (failure && failure.error != ENOENT) return Fail(failure.error, failure.reason);
  if (readOnly) {
    record_system::Close(fd);
    return Fail(readOnly.error, readOnly.reason);
  }
  Attach(fd, name, recordSize, Mode::Writing);
}

void RecordFile::LockForUpdate() {
  if (fd_ < 0) return Fail(EBADF);
  Lock();
}

void RecordFile::Rewrite() {
  if (mode_ == Mode::Closed) return Fail(EBADF);
  if (readOnly_ != 0) Fail(readOnly_, readOnlyReason_);
  mode_ = Mode::Writing;
  contents_.clear();
}

void RecordFile::ReadRecord(std::span<uint8_t> record) {
  if (!Usable(Mode::Reading, record.size())) return;
  const auto wanted = static_cast<size_t>(recordSize_);
  size_t got = 0;
  while (got < wanted) {
    size_t count = 0;
    if (Failure failure = record_system::ReadSome(fd_, record.data() + got, wanted - got, count)) {
      return Fail(failure.error, failure.reason);
    }
    if (count == 0) return Fail(ENODATA, "the file ends before the record");
    got += count;
  }
}

void RecordFile::WriteRecord(std::span<const uint8_t> record) {
  if (!Usable(Mode::Writing, record.size())) return;
  contents_.insert(contents_.end(), record.begin(), record.begin() + recordSize_);
}

void RecordFile::Close() {
  if (mode_ == Mode::Closed) return Fail(EBADF);
  if (mode_ == Mode::Writing) Commit();
  Discard();
}

int RecordFile::TakeErrorStatus() { return std::exchange(status_, 0); }

bool RecordFile::IsEmpty() const {
  record_system::FileState state;
  return fd_ >= 0 && !record_system::StateOf(fd_, state) && state.size == 0;
}

void RecordFile::Fail(int error, std::string reason) {
  if (status_ != 0) return;  // the first failure is the one that tells
  status_ = error;
  if (!reason.empty()) {
    failureReason_ = std::move(reason);
  } else {
    failureReason_ = error == EWOULDBLOCK ? LockedReason : std::strerror(error);
  }
}

void RecordFile::Attach(int fd, std::string_view name, int recordSize, Mode mode) {
  fd_ = fd;
  recordSize_ = recordSize;
  mode_ = mode;
  name_ = name;
}

bool RecordFile::Usable(Mode wanted, size_t recordBytes) {
  if (mode_ != wanted) {
    Fail(EBADF);
    return false;
  }
  if (recordBytes < static_cast<size_t>(recordSize_)) {
    Fail(EINVAL);
    return false;
  }
  return true;
}

// A lock once refused is not waited for again while the file stays open: the program
// would stand still twice as long for nothing. The backend's lock across the copies of
// the file, where there is one, is taken first and let go last.
bool RecordFile::Lock() {
  if (locked_) return true;
  if (lockRefused_ || !platform::backend::RecordFileLocking(name_, RecordLockPatience)) {
    lockRefused_ = true;
    Fail(EWOULDBLOCK);
    return false;
  }
  if (Failure failure = TakeLockWithin(fd_, RecordLockPatience)) {
    platform::backend::RecordFileUnlocked(name_);
    lockRefused_ = failure.error == EWOULDBLOCK;
    Fail(failure.error, failure.reason);
    return false;
  }
  locked_ = true;
  return true;
}

void RecordFile::Commit() {
  // Once the new contents are in place the backend keeps its copy; a copy refused is a
  // write that failed.
  const auto keepCopy = [this] {
    platform::backend::RecordFileWritten(name_, contents_);
    if (std::string refused = platform::backend::RecordFileCopyRefused(); !refused.empty()) {
      Fail(EIO, std::move(refused));
    }
  };
  if (readOnly_ != 0) return Fail(readOnly_, readOnlyReason_);
  if (fd_ < 0) {
    const Failure made = record_system::MakeNewFile(name_, contents_);
    if (!made) return keepCopy();
    if (made.error != EEXIST) return Fail(made.error, made.reason);
    // Something of that name appeared since Create: it is written like any file.
    Failure readOnly;
    if (Failure failure = record_system::Open(name_, fd_, readOnly)) return Fail(failure.error, failure.reason);
    if (readOnly) return Fail(readOnly.error, readOnly.reason);
  }
  if (!Lock()) return;
  if (Failure failure = record_system::PutInPlace(fd_, contents_)) return Fail(failure.error, failure.reason);
  keepCopy();
}

// Drops whatever is open: contents not yet put in place go, the file stays.
void RecordFile::Discard() {
  if (fd_ >= 0) {
    if (locked_) record_system::Unlock(fd_);
    record_system::Close(fd_);
  }
  if (locked_) platform::backend::RecordFileUnlocked(name_);
  fd_ = -1;
  recordSize_ = 0;
  mode_ = Mode::Closed;
  locked_ = false;
  lockRefused_ = false;
  missing_ = false;
  readOnly_ = 0;
  readOnlyReason_.clear();
  contents_.clear();
  name_.clear();
}

bool FailureTellsOfTheFile(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case EINVAL:
    case ELOOP:
    case ENAMETOOLONG:
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}
