// Record files on POSIX descriptors.
//
// New contents are put in place with one pwrite at offset 0 of the open file, then
// ftruncate and fsync. A kill cannot stop a write to a regular file half way: the
// kernel copies all of it before the process sees the signal. A table of a few hundred
// bytes lies in one disk sector, which the disk writes whole or not at all.
//
// A missing file is written as an anonymous file (O_TMPFILE) in its directory and
// linked under its name only when complete; linking never replaces a file that
// appeared meanwhile, which is then rewritten in place instead. Where the filesystem
// has no anonymous files, the file is created under its name and written at once.
//
// Helpers here return 0 or the errno value of the step that failed.

#include "platform/record_file.h"

#include "platform/backend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr int MaximumLinkHops = 40;
constexpr size_t InitialLinkBufferBytes = 256;
// A file rewritten record by record after OpenExisting is held in memory whole;
// beyond this it is no file of records that anything here writes.
constexpr off_t LargestRewrittenFile = 1 << 20;
constexpr mode_t NewFileMode = 0666;  // less the umask, which the kernel applies
constexpr mode_t AnyWriteBit = 0222;
constexpr std::chrono::milliseconds DefaultLockPatience{2000};
constexpr std::chrono::milliseconds LockRetryInterval{10};

long WriteBudget = -1;  // bytes left before injected write failures; negative: no limit
std::chrono::milliseconds LockPatience = DefaultLockPatience;

template <typename Call>
auto Retrying(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

int StatusFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return RecordFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return RecordFileAccessDenied;
    default:
      return RecordFileOtherFailure;
  }
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int ReadLink(const std::string& name, std::string& contents) {
  std::string buffer(InitialLinkBufferBytes, '\0');
  for (;;) {
    const ssize_t length = readlink(name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      contents = std::move(buffer);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows the symbolic links starting at `name` to the file they end at, which need not
// exist yet: a missing file is made where its link points.
int ResolveLinks(std::string name, std::string& target) {
  for (int hop = 0; hop <= MaximumLinkHops; ++hop) {
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      target = std::move(name);
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = std::move(name);
      return 0;
    }
    std::string link;
    if (const int error = ReadLink(name, link)) return error;
    name = link.starts_with('/') ? link : DirectoryOf(name) + "/" + link;
  }
  return ELOOP;
}

// Opens an existing regular file for reading and writing. Root may open any file for
// writing whatever its mode, so a file without a single write permission bit counts as
// read-only too: a file its owner marked read-only is never rewritten, not even by root.
// O_NONBLOCK keeps the open from waiting on a FIFO or a device, which fstat then turns
// away; on a regular file it changes nothing.
int OpenForUpdate(const std::string& path, int& fd) {
  fd = Retrying([&] { return open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
  if (fd < 0) return errno;
  struct stat info {};
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if ((info.st_mode & AnyWriteBit) == 0) {
    error = EACCES;
  }
  if (error != 0) {
    close(fd);
    fd = -1;
  }
  return error;
}

// Takes the exclusive lock of `fd`, waiting up to LockPatience for another holder.
int LockExclusively(int fd) {
  const auto giveUp = std::chrono::steady_clock::now() + LockPatience;
  for (;;) {
    if (Retrying([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) return 0;
    if (errno != EWOULDBLOCK) return errno;
    if (std::chrono::steady_clock::now() >= giveUp) return EWOULDBLOCK;
    const timespec pause{0, std::chrono::nanoseconds(LockRetryInterval).count()};
    nanosleep(&pause, nullptr);
  }
}

int WriteAllAt(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = Retrying([&] {
      return pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    });
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<size_t>(written);
  }
  return 0;
}

// The whole contents of an open file, from its start.
int ReadWhole(int fd, std::vector<uint8_t>& bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  if (info.st_size > LargestRewrittenFile) return EFBIG;
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = Retrying([&] {
      return pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    });
    if (count < 0) return errno;
    if (count == 0) break;
    got += static_cast<size_t>(count);
  }
  bytes.resize(got);
  return 0;
}

// Puts `bytes` in place as the whole contents of the open file `fd`.
int PutInPlace(int fd, const std::vector<uint8_t>& bytes) {
  if (const int error = WriteAllAt(fd, bytes)) return error;
  if (Retrying([&] { return ftruncate(fd, static_cast<off_t>(bytes.size())); }) != 0) return errno;
  if (Retrying([&] { return fsync(fd); }) != 0) return errno;
  return 0;
}

int SyncDirectory(const std::string& directory) {
  const int fd = Retrying([&] { return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  const int error = Retrying([&] { return fsync(fd); }) == 0 ? 0 : errno;
  close(fd);
  // A filesystem that cannot sync a directory says EINVAL; it has nothing to lose.
  return error == EINVAL ? 0 : error;
}

// Makes `target`, which did not exist, with `bytes` as its contents, complete before it
// has its name. EEXIST: another program made it meanwhile; nothing was changed.
int MakeNewFile(const std::string& target, const std::vector<uint8_t>& bytes) {
  const std::string directory = DirectoryOf(target);
#ifdef O_TMPFILE
  const int anonymous = Retrying([&] { return open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFileMode); });
  if (anonymous >= 0) {
    int error = WriteAllAt(anonymous, bytes);
    if (error == 0 && Retrying([&] { return fsync(anonymous); }) != 0) error = errno;
    if (error == 0) {
      const std::string self = "/proc/self/fd/" + std::to_string(anonymous);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
    }
    close(anonymous);
    // Without /proc mounted the anonymous file cannot be named: the plain way below.
    if (error != ENOENT) return error != 0 ? error : SyncDirectory(directory);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // A filesystem without anonymous files says EOPNOTSUPP; a kernel that predates
    // them takes the flags for opening the directory itself, and says EISDIR.
    return errno;
  }
#endif
  const int fd = Retrying([&] {
    return open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
  });
  if (fd < 0) return errno;
  const int error = PutInPlace(fd, bytes);
  close(fd);
  return error != 0 ? error : SyncDirectory(directory);
}

}  // namespace

RecordFile::~RecordFile() { Discard(); }

void RecordFile::OpenExisting(std::string_view name, int recordSize) {
  Discard();
  if (recordSize < 1) return Fail(RecordFileOtherFailure, EINVAL);
  int fd = -1;
  if (const int error = OpenForUpdate(std::string(name), fd)) return Fail(StatusFor(error), error);
  fd_ = fd;
  recordSize_ = recordSize;
  mode_ = Mode::Reading;
  target_ = name;
}

void RecordFile::Create(std::string_view name, int recordSize) {
  Discard();
  if (recordSize < 1) return Fail(RecordFileOtherFailure, EINVAL);
  std::string target;
  if (const int error = ResolveLinks(std::string(name), target)) return Fail(StatusFor(error), error);
  int fd = -1;
  const int error = OpenForUpdate(target, fd);
  if (error != 0 && error != ENOENT) return Fail(StatusFor(error), error);
  fd_ = fd;  // -1 for a file still to be made
  recordSize_ = recordSize;
  mode_ = Mode::Writing;
  target_ = std::move(target);
}

void RecordFile::LockForUpdate() {
  if (fd_ < 0) return Fail(RecordFileNotOpen, EBADF);
  Lock();
}

void RecordFile::Rewrite() {
  if (mode_ == Mode::Closed) return Fail(RecordFileNotOpen, EBADF);
  mode_ = Mode::Writing;
  contents_.clear();
  position_ = 0;
}

void RecordFile::ReadRecord(std::span<uint8_t> record) {
  if (!Usable(record.size())) return;
  const auto wanted = static_cast<size_t>(recordSize_);
  if (mode_ == Mode::Writing) {
    const size_t got = std::min(wanted, contents_.size() - std::min(position_, contents_.size()));
    std::copy_n(contents_.begin() + static_cast<ptrdiff_t>(position_), got, record.begin());
    position_ += got;
    if (got < wanted) Fail(RecordFileShortRead, 0);
    return;
  }
  size_t got = 0;
  while (got < wanted) {
    const ssize_t count = Retrying([&] { return read(fd_, record.data() + got, wanted - got); });
    if (count < 0) return Fail(StatusFor(errno), errno);
    if (count == 0) return Fail(RecordFileShortRead, 0);
    got += static_cast<size_t>(count);
  }
}

void RecordFile::WriteRecord(std::span<const uint8_t> record) {
  if (!Usable(record.size())) return;
  const auto size = static_cast<size_t>(recordSize_);
  if (mode_ == Mode::Reading) {
    // The rest of the file stays as it was: it is taken into the new contents whole.
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    const int error = at < 0 ? errno : ReadWhole(fd_, contents_);
    mode_ = Mode::Writing;
    position_ = static_cast<size_t>(std::max<off_t>(at, 0));
    if (error != 0) {
      writeFailed_ = true;
      return Fail(RecordFileWriteFailed, error);
    }
  }
  if (WriteBudget >= 0 && static_cast<size_t>(WriteBudget) < size) {
    WriteBudget = 0;
    writeFailed_ = true;
    return Fail(RecordFileWriteFailed, ENOSPC);
  }
  if (WriteBudget >= 0) WriteBudget -= static_cast<long>(size);
  if (contents_.size() < position_ + size) contents_.resize(position_ + size);
  std::copy_n(record.begin(), size, contents_.begin() + static_cast<ptrdiff_t>(position_));
  position_ += size;
}

void RecordFile::Close() {
  if (mode_ == Mode::Closed) return Fail(RecordFileNotOpen, EBADF);
  if (mode_ == Mode::Writing) Commit();
  Discard();
}

int RecordFile::TakeErrorStatus() { return std::exchange(status_, RecordFileOk); }

void RecordFile::Fail(int status, int error) {
  status_ = status;
  if (status == RecordFileLocked) {
    failureReason_ = "another program kept it locked";
  } else if (error != 0) {
    failureReason_ = std::strerror(error);
  } else {
    failureReason_ = "the file ends before the record";
  }
}

bool RecordFile::Usable(size_t recordBytes) {
  if (mode_ == Mode::Closed) {
    Fail(RecordFileNotOpen, EBADF);
    return false;
  }
  if (recordBytes < static_cast<size_t>(recordSize_)) {
    Fail(RecordFileOtherFailure, EINVAL);
    return false;
  }
  return true;
}

// A lock once refused is not waited for again while the file stays open: the program
// would stand still twice as long for nothing.
bool RecordFile::Lock() {
  if (locked_) return true;
  if (lockRefused_) {
    Fail(RecordFileLocked, EWOULDBLOCK);
    return false;
  }
  if (const int error = LockExclusively(fd_)) {
    lockRefused_ = error == EWOULDBLOCK;
    Fail(lockRefused_ ? RecordFileLocked : RecordFileWriteFailed, error);
    return false;
  }
  locked_ = true;
  return true;
}

void RecordFile::Commit() {
  if (writeFailed_) return Fail(RecordFileWriteFailed, ENOSPC);
  if (fd_ < 0) return CommitNewFile();
  if (!Lock()) return;
  if (const int error = PutInPlace(fd_, contents_)) return Fail(RecordFileWriteFailed, error);
  platform::backend::RecordFileWritten(target_, contents_);
}

void RecordFile::CommitNewFile() {
  const int error = MakeNewFile(target_, contents_);
  if (error != EEXIST) {
    if (error != 0) return Fail(RecordFileWriteFailed, error);
    return platform::backend::RecordFileWritten(target_, contents_);
  }
  // Another program made the file since Create: it is rewritten in place like any.
  if (const int openError = OpenForUpdate(target_, fd_)) return Fail(StatusFor(openError), openError);
  if (!Lock()) return;
  if (const int writeError = PutInPlace(fd_, contents_)) return Fail(RecordFileWriteFailed, writeError);
  platform::backend::RecordFileWritten(target_, contents_);
}

// Drops whatever is open: contents not yet put in place go, the file stays.
void RecordFile::Discard() {
  if (fd_ >= 0) close(fd_);  // which releases the lock
  fd_ = -1;
  recordSize_ = 0;
  mode_ = Mode::Closed;
  locked_ = false;
  lockRefused_ = false;
  writeFailed_ = false;
  contents_.clear();
  position_ = 0;
  target_.clear();
}

void InjectRecordWriteFailureAfter(long bytes) { WriteBudget = bytes; }

void SetRecordLockPatience(std::chrono::milliseconds patience) { LockPatience = patience; }
