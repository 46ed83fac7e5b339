// SPDX-License-Identifier: MIT
// Record files on Windows handles: the system's side of record_file.cpp, keeping the
// promises of platform/record_file.h by the system's own calls.
//
// The file is opened by its name (CreateFileW), shared for reading, writing and deleting,
// so that other programs, another run of the game among them, open it too. Only a file
// on disk that is no directory is opened. One marked read-only, or on a write-protected
// medium, is opened for reading only and never written: the read-only attribute is a
// file without write permission. Windows refuses to open such a file for writing by
// itself; the attribute is looked at too because a Windows program on a POSIX system as
// root (under Wine) would be let through.
//
// New contents are put in place with one WriteFile at offset 0 of the open file, then
// SetEndOfFile and FlushFileBuffers, under an exclusive byte-range lock (LockFileEx) from
// the first byte to the last the file could ever have. Windows' locks are mandatory
// (Wine's are not): while one program holds it, the others' reads and writes of the
// file fail instead of seeing a table half written. A write of a few hundred bytes goes
// into the system's cache whole before the program can be stopped, and lies in one
// disk sector.
//
// A missing file is written as a temporary beside it, flushed, and moved to its name
// with MoveFileExW, which never replaces a file that appeared meanwhile: that one is
// then opened and rewritten in place like any. Until it is complete the temporary is
// marked for deletion, so that even a kill leaves nothing of it; a failure removes it.
//
// The POSIX edition's rules for symbolic links are not carried over: on Windows a link
// takes a privilege (or developer mode) to make, and the system's own policy decides
// which links are followed, so a name is opened through links like any other. A new
// file is still made only under its own name: a dangling link of that name stands in
// MoveFileExW's way, and opening it then fails.
//
// Error numbers are the C library's (errno.h), as on POSIX, so that the game and its
// tests read them alike and the shared class words them alike; an error without a
// number of its own is EIO with the system's message.

#include "platform/record_file_system.h"
#include "platform/windows/system_message.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace {

using record_system::Failure;

constexpr DWORD ShareWithOthers = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The lock's range: from offset 0, every byte a file can have.
constexpr DWORD LockedBytesLow = MAXDWORD;
constexpr DWORD LockedBytesHigh = MAXDWORD;
// The largest single ReadFile or WriteFile; a table is far smaller.
constexpr size_t MaximumTransfer = 1u << 30;
constexpr int TemporaryNameAttempts = 100;

unsigned TemporaryCount = 0;  // makes each temporary's name one of its own

// What the system's errors are as error numbers.
struct ErrorMeaning {
  DWORD systemError;
  int error;
};
constexpr ErrorMeaning ErrorMeanings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_BAD_PATHNAME, EINVAL},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    // Another program's lock on the bytes, or its open without sharing the file.
    {ERROR_LOCK_VIOLATION, EWOULDBLOCK},
    {ERROR_SHARING_VIOLATION, EWOULDBLOCK},
};

Failure SystemFailure(DWORD systemError) {
  for (const ErrorMeaning& meaning : ErrorMeanings) {
    if (meaning.systemError == systemError) return {meaning.error, {}};
  }
  return {EIO, SystemMessage(systemError)};
}

Failure LastFailure() { return SystemFailure(GetLastError()); }

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The class keeps its open file as a descriptor (platform/record_file.h): here one of
// the C runtime's, made for the file's handle, so that closing it closes the handle.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// A file this class may read: on disk, no directory. `readOnly` tells where it may not
// be written: the read-only attribute.
Failure Vet(HANDLE file, Failure& readOnly) {
  if (GetFileType(file) != FILE_TYPE_DISK) return {EINVAL, record_system::NotRegularReason};  // a device, a pipe
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return LastFailure();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {EISDIR, {}};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 && !readOnly) readOnly = {EACCES, {}};
  return {};
}

// Refusals of an open for writing after which the file may still be read: a read-only
// file, a write-protected medium.
bool MayStillBeRead(DWORD systemError) {
  return systemError == ERROR_ACCESS_DENIED || systemError == ERROR_WRITE_PROTECT;
}

int64_t TicksOf(const LARGE_INTEGER& time) { return time.QuadPart; }

Failure WriteAllAt(HANDLE file, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(done);
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, MaximumTransfer));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, wanted, &written, &at)) return LastFailure();
    if (written == 0) return {EIO, {}};
    done += written;
  }
  return {};
}

// While marked, the file goes when its last handle closes, by a kill too.
bool MarkForDeletion(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = marked ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A new file beside `name` that nobody else has open, named in `temporary`.
HANDLE CreateTemporary(const std::wstring& name, std::wstring& temporary) {
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    temporary = name + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++TemporaryCount);
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  SetLastError(ERROR_CANNOT_MAKE);  // not ERROR_FILE_EXISTS: the name itself is still free
  return INVALID_HANDLE_VALUE;
}

}  // namespace

namespace record_system {

// Opens an existing file for reading and, where it may be written, for writing too, as a
// descriptor in `fd`.
Failure Open(const std::string& name, int& fd, Failure& readOnly) {
  fd = -1;
  readOnly = {};
  const std::wstring wideName = Wide(name);
  const auto open = [&](DWORD access) {
    return CreateFileW(wideName.c_str(), access, ShareWithOthers, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  };
  HANDLE file = open(GENERIC_READ | GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory is no file to open at all, and the system says only "access denied".
    const DWORD attributes = GetFileAttributesW(wideName.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {EISDIR, {}};
    }
    if (!MayStillBeRead(error)) return SystemFailure(error);
    readOnly = SystemFailure(error);
    file = open(GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) {
      readOnly = {};
      return LastFailure();
    }
  }
  Failure failure = Vet(file, readOnly);
  if (!failure) {
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (fd < 0) failure = {EMFILE, {}};
  }
  if (failure) {
    CloseHandle(file);
    readOnly = {};
  }
  return failure;
}

Failure StateOf(int fd, FileState& state) {
  const HANDLE file = HandleOf(fd);
  FILE_BASIC_INFO times{};
  LARGE_INTEGER size{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) || !GetFileSizeEx(file, &size)) {
    return LastFailure();
  }
  state = {.size = static_cast<uint64_t>(size.QuadPart), .changed = TicksOf(times.ChangeTime),
           .modified = TicksOf(times.LastWriteTime)};
  return {};
}

Failure TryLock(int fd) {
  OVERLAPPED start = At(0);
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, LockedBytesLow, LockedBytesHigh,
                 &start)) {
    return {};
  }
  return LastFailure();  // ERROR_LOCK_VIOLATION: EWOULDBLOCK
}

// Closing the handle would release the lock too, but only when the system gets round to
// it; another program waiting for the lock should not wait on that.
void Unlock(int fd) {
  OVERLAPPED start = At(0);
  const HANDLE file = HandleOf(fd);
  UnlockFileEx(file, 0, LockedBytesLow, LockedBytesHigh, &start);
}

Failure ReadSome(int fd, uint8_t* into, size_t wanted, size_t& got) {
  DWORD count = 0;
  if (!ReadFile(HandleOf(fd), into, static_cast<DWORD>(std::min(wanted, MaximumTransfer)), &count, nullptr)) {
    return LastFailure();
  }
  got = count;
  return {};
}

// Puts `bytes` in place as the whole contents of the open file.
Failure PutInPlace(int fd, const std::vector<uint8_t>& bytes) {
  const HANDLE file = HandleOf(fd);
  if (Failure failure = WriteAllAt(file, bytes)) return failure;
  LARGE_INTEGER length{};
  length.QuadPart = static_cast<LONGLONG>(bytes.size());
  if (!SetFilePointerEx(file, length, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) return LastFailure();
  if (!FlushFileBuffers(file)) return LastFailure();
  return {};
}

// Makes `name`, which did not exist, with `bytes` as its contents, complete before it
// has its name. EEXIST: something of that name appeared meanwhile; nothing was changed.
Failure MakeNewFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::wstring wideName = Wide(name);
  std::wstring temporary;
  const HANDLE file = CreateTemporary(wideName, temporary);
  if (file == INVALID_HANDLE_VALUE) return LastFailure();
  // Where the filesystem cannot mark it, a kill might leave the temporary behind; the
  // write goes on all the same.
  const bool marked = MarkForDeletion(file, true);
  Failure failure = WriteAllAt(file, bytes);
  if (!failure && !FlushFileBuffers(file)) failure = LastFailure();
  if (!failure && marked && !MarkForDeletion(file, false)) failure = LastFailure();
  CloseHandle(file);
  // Without MOVEFILE_REPLACE_EXISTING, the move never takes the place of another file.
  if (!failure && !MoveFileExW(temporary.c_str(), wideName.c_str(), MOVEFILE_WRITE_THROUGH)) failure = LastFailure();
  if (failure) DeleteFileW(temporary.c_str());  // where closing it has not removed it already
  return failure;
}

void Close(int fd) { _close(fd); }

}  // namespace record_system
