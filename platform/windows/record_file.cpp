// Record files of Windows: a stand-in until the real one is written.
#include "platform/record_file.h"
RecordFile::~RecordFile() {}
void RecordFile::OpenExisting(std::string_view, int) { status_ = 2; }
void RecordFile::Create(std::string_view, int) { status_ = 2; }
void RecordFile::LockForUpdate() {}
void RecordFile::Rewrite() {}
void RecordFile::ReadRecord(std::span<uint8_t>) {}
void RecordFile::WriteRecord(std::span<const uint8_t>) {}
void RecordFile::Close() {}
int RecordFile::TakeErrorStatus() { int s = status_; status_ = 0; return s; }
void SetRecordLockPatience(std::chrono::milliseconds) {}
