// SPDX-License-Identifier: MIT
// Record files on POSIX descriptors: the system's side of record_file.cpp.
//
// New contents are put in place with one pwrite at offset 0 of the open file, then
// ftruncate and fsync. A kill cannot stop a write to a regular file half way: the
// kernel copies all of it before the process sees the signal. A table of a few hundred
// bytes lies in one disk sector, which the disk writes whole or not at all. A write that
// the process's file-size limit (RLIMIT_FSIZE) would cut short is not begun: it fails
// as a whole, and the limit's signal, SIGXFSZ, which would end the program, is ignored.
//
// A missing file is written as an anonymous file (O_TMPFILE) in its directory and
// linked under its name only when complete; linking never replaces a file, nor follows
// a link, that appeared meanwhile: that one is then opened like any. Where the
// filesystem has no anonymous files, the file is created under its name (O_EXCL,
// O_NOFOLLOW) and written at once.
//
// A file is always opened by its name, so that the kernel's own rules for links hold
// (fs.protected_symlinks). Where the name is a symbolic link, the links are looked at
// first, and the file then opened must be the one they lead to. In a directory that
// others may write to, a file with a second name (a hard link) is refused as another
// user's symbolic link is: anyone could have given the player's own file that name
// there, where fs.protected_hardlinks is 0.
//
// The shared record file, which the program opened with a right it then gave up
// (granted_record_file.h), is not opened again: a name that leads to that very file,
// vetted as any, gets a copy of the descriptor opened then.

#include "platform/record_file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/clock.h"
#include "platform/posix/granted_record_file.h"

namespace {

namespace fs = std::filesystem;
using record_system::Failure;

constexpr int MaximumLinkHops = 40;
constexpr mode_t NewFileMode = 0666;  // less the umask, which the kernel applies
constexpr mode_t AnyWriteBit = 0222;
constexpr uid_t Root = 0;
constexpr int OpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr const char* LinksChangedReason = "its symbolic links changed while it was being opened";
constexpr const char* HardLinkReason =
    "it has a second name (a hard link), in a directory that other users may write to";

// The shared record file's descriptor, and which file it is; -1 where there is none.
int GrantedFile = -1;
struct stat Granted {};

Failure SystemFailure(int error) { return {error, {}}; }

template <typename Call>
auto Retrying(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

fs::path DirectoryOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : "."; }

// A directory that nobody but the player and root may write to.
bool OnlyThePlayersDirectory(const fs::path& directory) {
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0) return false;
  const uid_t player = geteuid();
  return (info.st_uid == player || info.st_uid == Root) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A link the player would follow: the player's own or root's, or in a directory that
// only they may write to. Anyone else's link could lead the player's table onto any
// file of the player's.
bool FollowedByThePlayer(const fs::path& link, const struct stat& info) {
  const uid_t player = geteuid();
  return info.st_uid == player || info.st_uid == Root || OnlyThePlayersDirectory(DirectoryOf(link));
}

// Looks along the symbolic links that begin at `name` and, where the player would follow
// every one, gives the file they lead to and its path.
Failure VetLinks(const fs::path& name, struct stat& file, fs::path& at) {
  at = name;
  for (int hop = 0; hop <= MaximumLinkHops; ++hop) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0) {
      if (errno == ENOENT) return {EACCES, "it is a symbolic link to a file that does not exist"};
      return SystemFailure(errno);
    }
    if (!S_ISLNK(info.st_mode)) {
      file = info;
      return {};
    }
    if (!FollowedByThePlayer(at, info)) return {EACCES, "it is a symbolic link that another user made"};
    std::error_code error;
    const fs::path pointee = fs::read_symlink(at, error);
    if (error) return SystemFailure(error.value());
    at = pointee.is_absolute() ? pointee : DirectoryOf(at) / pointee;
  }
  return SystemFailure(ELOOP);
}

// A file that may be a table: a regular file, and one that nobody else may have given a
// second name. `path` is where the file lies, past any symbolic link.
Failure VetFile(const struct stat& info, const fs::path& path) {
  if (S_ISDIR(info.st_mode)) return SystemFailure(EISDIR);
  if (!S_ISREG(info.st_mode)) return {EINVAL, record_system::NotRegularReason};
  if (info.st_nlink > 1 && !OnlyThePlayersDirectory(DirectoryOf(path))) return {EACCES, HardLinkReason};
  return {};
}

// Refusals of an open for writing after which the file may still be read.
bool MayStillBeRead(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

bool IsTheGrantedFile(const struct stat& info) {
  return GrantedFile >= 0 && info.st_dev == Granted.st_dev && info.st_ino == Granted.st_ino;
}

// A descriptor of its own for the shared record file, at its start: the same open file,
// with the rights it was opened with.
Failure CopyOfGrantedFile(int& fd) {
  fd = fcntl(GrantedFile, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return SystemFailure(errno);
  if (lseek(fd, 0, SEEK_SET) != 0) {
    const int error = errno;
    close(fd);
    fd = -1;
    return SystemFailure(error);
  }
  return {};
}

int64_t NanosOf(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * NanosPerSecond + time.tv_nsec; }

// A write of `bytes` bytes from offset 0 that the process's file-size limit would cut
// short fails before it begins. The limit's signal, which would end the program at any
// write past the limit, is ignored: such a write fails with EFBIG instead.
Failure WithinFileSizeLimit(size_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
  return SystemFailure(bytes > limit.rlim_cur ? EFBIG : 0);
}

Failure WriteAllAt(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = Retrying([&] {
      return pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    });
    if (written < 0) return SystemFailure(errno);
    if (written == 0) return SystemFailure(EIO);
    done += static_cast<size_t>(written);
  }
  return {};
}

Failure SyncDirectory(const fs::path& directory) {
  const int fd = Retrying([&] { return open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return SystemFailure(errno);
  const int error = Retrying([&] { return fsync(fd); }) == 0 ? 0 : errno;
  close(fd);
  // A filesystem that cannot sync a directory says EINVAL; it has nothing to lose.
  return SystemFailure(error == EINVAL ? 0 : error);
}

}  // namespace

namespace record_system {

// The name is looked at before it is opened, so that nothing but a regular file is ever
// opened: a FIFO or a device is not even touched. O_NONBLOCK keeps the open from waiting
// should one take the file's place meanwhile, which fstat then turns away; on a regular
// file it changes nothing. Root may open any file for writing whatever its mode, so a
// file without a single write permission bit counts as read-only too: a file its owner
// marked read-only is never rewritten, not even by root.
Failure Open(const std::string& name, int& fd, Failure& readOnly) {
  fd = -1;
  readOnly = {};
  struct stat vetted {};
  if (lstat(name.c_str(), &vetted) != 0) return SystemFailure(errno);
  const bool throughLink = S_ISLNK(vetted.st_mode);
  fs::path path = name;
  if (throughLink) {
    if (Failure failure = VetLinks(name, vetted, path)) return failure;
  }
  if (Failure failure = VetFile(vetted, path)) return failure;
  if (IsTheGrantedFile(vetted)) {
    if (Failure failure = CopyOfGrantedFile(fd)) return failure;
  } else {
    const int follow = throughLink ? 0 : O_NOFOLLOW;
    fd = Retrying([&] { return open(name.c_str(), OpenFlags | O_RDWR | follow); });
    if (fd < 0 && MayStillBeRead(errno)) {
      readOnly = SystemFailure(errno);
      fd = Retrying([&] { return open(name.c_str(), OpenFlags | O_RDONLY | follow); });
    }
    if (fd < 0) {
      readOnly = {};
      // A link where there was none a moment ago.
      if (errno == ELOOP && !throughLink) return {EACCES, LinksChangedReason};
      return SystemFailure(errno);
    }
  }
  // What was opened is looked at again: another file may have taken the name meanwhile.
  struct stat info {};
  Failure failure;
  if (fstat(fd, &info) != 0) {
    failure = SystemFailure(errno);
  } else if (throughLink && (info.st_dev != vetted.st_dev || info.st_ino != vetted.st_ino)) {
    failure = {EACCES, LinksChangedReason};
  } else {
    failure = VetFile(info, path);
  }
  if (!failure && !readOnly && (info.st_mode & AnyWriteBit) == 0) readOnly = SystemFailure(EACCES);
  if (failure) {
    close(fd);
    fd = -1;
    readOnly = {};
  }
  return failure;
}

Failure StateOf(int fd, FileState& state) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return SystemFailure(errno);
  state = {.size = static_cast<uint64_t>(info.st_size), .changed = NanosOf(info.st_ctim),
           .modified = NanosOf(info.st_mtim)};
  return {};
}

Failure TryLock(int fd) {
  return SystemFailure(Retrying([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0 ? 0 : errno);
}

void Unlock(int fd) { flock(fd, LOCK_UN); }

Failure ReadSome(int fd, uint8_t* into, size_t wanted, size_t& got) {
  const ssize_t count = Retrying([&] { return read(fd, into, wanted); });
  if (count < 0) return SystemFailure(errno);
  got = static_cast<size_t>(count);
  return {};
}

// Puts `bytes` in place as the whole contents of the open file `fd`.
Failure PutInPlace(int fd, const std::vector<uint8_t>& bytes) {
  if (Failure failure = WithinFileSizeLimit(bytes.size())) return failure;
  if (Failure failure = WriteAllAt(fd, bytes)) return failure;
  if (Retrying([&] { return ftruncate(fd, static_cast<off_t>(bytes.size())); }) != 0) return SystemFailure(errno);
  if (Retrying([&] { return fsync(fd); }) != 0) return SystemFailure(errno);
  return {};
}

// Makes `name`, which did not exist, with `bytes` as its contents, complete before it
// has its name. EEXIST: something of that name appeared meanwhile; nothing was changed.
Failure MakeNewFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (Failure failure = WithinFileSizeLimit(bytes.size())) return failure;
  const fs::path directory = DirectoryOf(name);
#ifdef O_TMPFILE
  const int anonymous = Retrying([&] { return open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFileMode); });
  if (anonymous >= 0) {
    Failure failure = WriteAllAt(anonymous, bytes);
    if (!failure && Retrying([&] { return fsync(anonymous); }) != 0) failure = SystemFailure(errno);
    if (!failure) {
      const std::string self = "/proc/self/fd/" + std::to_string(anonymous);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) failure = SystemFailure(errno);
    }
    close(anonymous);
    // Without /proc mounted the anonymous file cannot be named: the plain way below.
    if (failure.error != ENOENT) return failure ? failure : SyncDirectory(directory);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // A filesystem without anonymous files says EOPNOTSUPP; a kernel that predates
    // them takes the flags for opening the directory itself, and says EISDIR.
    return SystemFailure(errno);
  }
#endif
  const int fd =
      Retrying([&] { return open(name.c_str(), OpenFlags | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, NewFileMode); });
  if (fd < 0) return SystemFailure(errno);
  Failure failure = PutInPlace(fd, bytes);
  // What this made under the name goes again rather than stay there unwritten, unless
  // something else has taken the name meanwhile.
  struct stat made {};
  struct stat named {};
  if (failure && fstat(fd, &made) == 0 && lstat(name.c_str(), &named) == 0 && made.st_dev == named.st_dev &&
      made.st_ino == named.st_ino) {
    unlink(name.c_str());
  }
  close(fd);
  return failure ? failure : SyncDirectory(directory);
}

void Close(int fd) { close(fd); }

void KeepGrantedFile(int fd) {
  if (fstat(fd, &Granted) != 0) {
    close(fd);
    return;
  }
  GrantedFile = fd;
}

}  // namespace record_system
