// Record files on POSIX descriptors. A replacement is written to a temporary file in
// the target's directory, preferably an anonymous one (O_TMPFILE) that a kill leaves
// nothing of; it gets a name only just before Close renames it over the target.
//
// Helpers here return 0 or the errno value of the step that failed.

#include "platform/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

constexpr int MaximumLinkHops = 40;
constexpr int MaximumNamingAttempts = 100;
constexpr size_t InitialLinkBufferBytes = 256;
constexpr size_t CopyChunkBytes = 64 * 1024;
constexpr mode_t NewFileMode = 0666;  // less the umask, which the kernel applies
constexpr mode_t PermissionBits = 0777;
constexpr mode_t AnyWriteBit = 0222;

long WriteBudget = -1;  // bytes left before injected write failures; negative: no limit
unsigned TemporaryCounter = 0;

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

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside `target` that no other record file of any process has chosen; a
// temporary file left by a killed process of the same id only costs an attempt.
std::string TemporaryNameFor(const std::string& target) {
  return DirectoryOf(target) + "/." + BaseNameOf(target) + "." + std::to_string(getpid()) + "." +
         std::to_string(++TemporaryCounter) + ".tmp";
}

// The process id in a temporary name made by TemporaryNameFor, or 0.
pid_t OwnerOfTemporary(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return 0;
  pid_t owner = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c == '.') return owner;
    if (c < '0' || c > '9') return 0;
    owner = owner * 10 + (c - '0');
  }
  return 0;
}

// A process killed between naming its replacement and the rename leaves the named
// file behind. The next replacement of the same target removes those whose process
// is gone.
void RemoveStaleTemporaries(const std::string& target) {
  DIR* directory = opendir(DirectoryOf(target).c_str());
  if (directory == nullptr) return;
  const std::string prefix = "." + BaseNameOf(target) + ".";
  while (const dirent* entry = readdir(directory)) {
    const pid_t owner = OwnerOfTemporary(entry->d_name, prefix);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(directory), entry->d_name, 0);
  }
  closedir(directory);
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
// exist yet. Only the last component is followed: the directories on the way are the
// same whichever path reaches them.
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
int OpenForUpdate(const std::string& path, int& fd, mode_t& permissions) {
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
  permissions = info.st_mode & PermissionBits;
  return error;
}

// Opens a new, empty file beside `target`. Where the filesystem has no anonymous files,
// `name` receives the name of the file created; otherwise it is left empty.
int CreateTemporary(const std::string& target, int& fd, std::string& name) {
  name.clear();
#ifdef O_TMPFILE
  const std::string directory = DirectoryOf(target);
  fd = Retrying([&] { return open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFileMode); });
  if (fd >= 0) return 0;
  // A filesystem without anonymous files says EOPNOTSUPP; a kernel that predates them
  // takes the flags for opening the directory itself, and says EISDIR.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
#endif
  for (int attempt = 0; attempt < MaximumNamingAttempts; ++attempt) {
    std::string candidate = TemporaryNameFor(target);
    fd = Retrying([&] {
      return open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
    });
    if (fd >= 0) {
      name = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The replacement for `target`: a temporary file with the permissions kept from the old
// file, or with those of a new file where `kept` is null.
int CreateReplacement(const std::string& target, const mode_t* kept, int& fd, std::string& name) {
  RemoveStaleTemporaries(target);
  if (const int error = CreateTemporary(target, fd, name)) return error;
  if (kept == nullptr || fchmod(fd, *kept) == 0) return 0;
  const int error = errno;
  close(fd);
  fd = -1;
  if (!name.empty()) unlink(name.c_str());
  name.clear();
  return error;
}

// Gives the anonymous file open on `fd` a name beside `target`.
int LinkBeside(int fd, const std::string& target, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < MaximumNamingAttempts; ++attempt) {
    std::string candidate = TemporaryNameFor(target);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

size_t BudgetAllows(size_t bytes) {
  return WriteBudget < 0 ? bytes : std::min(bytes, static_cast<size_t>(WriteBudget));
}

void Spend(size_t bytes) {
  if (WriteBudget >= 0) WriteBudget -= static_cast<long>(bytes);
}

int WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t allowed = BudgetAllows(size);
    if (allowed == 0) return ENOSPC;
    const ssize_t written = Retrying([&] { return write(fd, data, allowed); });
    if (written < 0) return errno;
    if (written == 0) return EIO;
    const auto count = static_cast<size_t>(written);
    Spend(count);
    data += count;
    size -= count;
  }
  return 0;
}

int CopyContents(int from, int to) {
  std::vector<uint8_t> buffer(CopyChunkBytes);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = Retrying([&] { return pread(from, buffer.data(), buffer.size(), offset); });
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int error = WriteAll(to, buffer.data(), static_cast<size_t>(got))) return error;
    offset += got;
  }
}

int SyncDirectory(const std::string& directory) {
  const int fd = Retrying([&] { return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  const int error = Retrying([&] { return fsync(fd); }) == 0 ? 0 : errno;
  close(fd);
  // A filesystem that cannot sync a directory says EINVAL; it has nothing to lose.
  return error == EINVAL ? 0 : error;
}

}  // namespace

RecordFile::~RecordFile() { Discard(); }

void RecordFile::OpenExisting(std::string_view name, int recordSize) {
  Discard();
  if (recordSize < 1) return Fail(RecordFileOtherFailure);
  std::string target;
  int fd = -1;
  mode_t permissions = 0;
  if (const int error = ResolveLinks(std::string(name), target)) return Fail(StatusFor(error));
  if (const int error = OpenForUpdate(target, fd, permissions)) return Fail(StatusFor(error));
  fd_ = fd;
  recordSize_ = recordSize;
  target_ = std::move(target);
}

void RecordFile::Create(std::string_view name, int recordSize) {
  Discard();
  if (recordSize < 1) return Fail(RecordFileOtherFailure);
  std::string target;
  if (const int error = ResolveLinks(std::string(name), target)) return Fail(StatusFor(error));

  // The old file is opened only to learn that it may be rewritten, and its permissions.
  int existing = -1;
  mode_t permissions = 0;
  const int openError = OpenForUpdate(target, existing, permissions);
  if (openError != 0 && openError != ENOENT) return Fail(StatusFor(openError));
  if (openError == 0) close(existing);

  int fd = -1;
  std::string temporary;
  const mode_t* kept = openError == 0 ? &permissions : nullptr;
  if (const int error = CreateReplacement(target, kept, fd, temporary)) return Fail(StatusFor(error));
  fd_ = fd;
  recordSize_ = recordSize;
  replacing_ = true;
  target_ = std::move(target);
  temporaryName_ = std::move(temporary);
}

void RecordFile::ReadRecord(std::span<uint8_t> record) {
  if (!Usable(record.size())) return;
  const auto wanted = static_cast<size_t>(recordSize_);
  size_t got = 0;
  while (got < wanted) {
    const ssize_t count = Retrying([&] { return read(fd_, record.data() + got, wanted - got); });
    if (count < 0) return Fail(StatusFor(errno));
    if (count == 0) return Fail(RecordFileShortRead);
    got += static_cast<size_t>(count);
  }
}

void RecordFile::WriteRecord(std::span<const uint8_t> record) {
  if (!Usable(record.size())) return;
  if (!replacing_ && !BeginReplacement()) return;
  if (WriteAll(fd_, record.data(), static_cast<size_t>(recordSize_)) != 0) {
    writeFailed_ = true;
    Fail(RecordFileWriteFailed);
  }
}

void RecordFile::Close() {
  if (fd_ < 0) return Fail(RecordFileNotOpen);
  if (replacing_) return CommitReplacement();
  if (close(std::exchange(fd_, -1)) != 0) Fail(RecordFileOtherFailure);
  Discard();
}

int RecordFile::TakeErrorStatus() { return std::exchange(status_, RecordFileOk); }

void RecordFile::Fail(int status) { status_ = status; }

bool RecordFile::Usable(size_t recordBytes) {
  if (fd_ < 0) {
    Fail(RecordFileNotOpen);
    return false;
  }
  if (recordBytes < static_cast<size_t>(recordSize_)) {
    Fail(RecordFileOtherFailure);
    return false;
  }
  return true;
}

// The first write after OpenExisting moves the file's contents into a replacement and
// carries on there at the same record, so that Close replaces the file as after Create.
// A write that fails before any replacement exists still counts as a lost record.
bool RecordFile::BeginReplacement() {
  const auto loseWrite = [this] {
    writeFailed_ = true;
    Fail(RecordFileWriteFailed);
  };
  struct stat info {};
  const off_t position = lseek(fd_, 0, SEEK_CUR);
  if (position < 0 || fstat(fd_, &info) != 0) {
    loseWrite();
    return false;
  }
  const mode_t permissions = info.st_mode & PermissionBits;
  int fd = -1;
  std::string name;
  if (CreateReplacement(target_, &permissions, fd, name) != 0) {
    loseWrite();
    return false;
  }
  if (CopyContents(fd_, fd) != 0 || lseek(fd, position, SEEK_SET) < 0) loseWrite();
  close(std::exchange(fd_, fd));
  temporaryName_ = std::move(name);
  replacing_ = true;
  return true;
}

// Every step before the rename leaves the target as it was, and the rename is atomic:
// the target holds either all of its old contents or all of the new.
void RecordFile::CommitReplacement() {
  const auto abandon = [this] {
    Discard();
    Fail(RecordFileWriteFailed);
  };
  if (writeFailed_ || Retrying([&] { return fsync(fd_); }) != 0) return abandon();
  if (temporaryName_.empty() && LinkBeside(fd_, target_, temporaryName_) != 0) return abandon();
  if (close(std::exchange(fd_, -1)) != 0) return abandon();
  if (rename(temporaryName_.c_str(), target_.c_str()) != 0) return abandon();
  temporaryName_.clear();
  const std::string directory = DirectoryOf(target_);
  Discard();
  if (SyncDirectory(directory) != 0) Fail(RecordFileWriteFailed);
}

// Drops whatever is open: a replacement not yet committed goes, the target stays.
void RecordFile::Discard() {
  if (fd_ >= 0) close(fd_);
  if (!temporaryName_.empty()) unlink(temporaryName_.c_str());
  fd_ = -1;
  recordSize_ = 0;
  writeFailed_ = false;
  replacing_ = false;
  target_.clear();
  temporaryName_.clear();
}

void InjectRecordWriteFailureAfter(long bytes) { WriteBudget = bytes; }
