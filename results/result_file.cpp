// SPDX-License-Identifier: MIT
#include "results/result_file.h"

#include <array>
#include <string>
#include <utility>

#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/program.h"

RecordFile ResultFile;
bool ResultTableUnsaved;
bool SaveFailureReported;

namespace {

using RecordBytes = std::array<uint8_t, ResultRecordSize>;

// Byte offsets of the fields; numbers are 16-bit two's complement, low byte first.
constexpr size_t NameLengthAt = 0;
constexpr size_t NameAt = 1;
constexpr size_t ScoreAt = 9;
constexpr size_t YearAt = 11;
constexpr size_t MonthAt = 13;
constexpr size_t DayAt = 15;
constexpr size_t HourAt = 17;
constexpr size_t MinuteAt = 19;

// A score below every real one, for an entry that is to drop out.
constexpr int16_t DroppedScore = -1;

void Put(RecordBytes& bytes, size_t at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  bytes[at] = static_cast<uint8_t>(bits & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t Get(const RecordBytes& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

RecordBytes Encode(const ResultRecord& record) {
  RecordBytes bytes{};
  bytes[NameLengthAt] = record.name.length;
  for (size_t i = 0; i < NameCapacity; ++i) bytes[NameAt + i] = static_cast<uint8_t>(record.name.characters[i]);
  Put(bytes, ScoreAt, record.score);
  Put(bytes, YearAt, record.year);
  Put(bytes, MonthAt, record.month);
  Put(bytes, DayAt, record.day);
  Put(bytes, HourAt, record.hour);
  Put(bytes, MinuteAt, record.minute);
  return bytes;
}

// A name length above 8 can only come from a damaged file; it is taken as 8, so
// nothing reads beyond the name's bytes and the record goes back with length 8.
ResultRecord Decode(const RecordBytes& bytes) {
  ResultRecord record{};
  record.name.length = std::min<uint8_t>(bytes[NameLengthAt], NameCapacity);
  for (size_t i = 0; i < NameCapacity; ++i) record.name.characters[i] = static_cast<char>(bytes[NameAt + i]);
  record.score = Get(bytes, ScoreAt);
  record.year = Get(bytes, YearAt);
  record.month = Get(bytes, MonthAt);
  record.day = Get(bytes, DayAt);
  record.hour = Get(bytes, HourAt);
  record.minute = Get(bytes, MinuteAt);
  return record;
}

void StampPlayersResult() {
  ResultRecord& own = ResultTable[PlayerSlot];
  own.score = Score;
  const DateAndTime now = ReadDateAndTime();
  own.year = now.date.year;
  own.month = now.date.month;
  own.day = now.date.day;
  own.hour = now.time.hours;
  own.minute = now.time.minutes;
}

// One entry per name: the lower of the player's two results is marked to drop out.
void KeepOneEntryPerName() {
  ResultRecord& own = ResultTable[PlayerSlot];
  for (int i = 1; i <= StoredResults; ++i) {
    if (!SameText(ResultTable[i].name, PlayerName)) continue;
    if (ResultTable[i].score < own.score) {
      ResultTable[i].score = DroppedScore;
    } else {
      own.score = DroppedScore;
    }
  }
}

// Highest score first. Equal scores are never exchanged, so a new result ends below
// the stored ones with the same score, and slot 10 receives the one that falls out.
void SortByScore() {
  for (int i = 1; i < PlayerSlot;) {
    if (ResultTable[i].score < ResultTable[i + 1].score) {
      std::swap(ResultTable[i], ResultTable[i + 1]);
      i = 1;
    } else {
      ++i;
    }
  }
}

// Slot 10's result enters the stored table, under PlayerName.
void EnterPlayersResult() {
  KeepOneEntryPerName();
  SortByScore();
}

// Another run in the same directory may have entered results since this one read the
// table: the result is ranked against the table on disk, read again under the file's
// lock, which stays held until the new table is in place. Where this run's own table
// could not be saved before, its own result in that table is entered into the one on
// disk first, so that neither run's results are lost. Where the file cannot be read
// (missing, damaged, locked too long), the table in memory stands.
void ReadTableAsOnDisk() {
  ResultFile.TakeErrorStatus();  // what the screens' reading left pending is not this save's
  ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
  ResultFile.LockForUpdate();
  if (ResultFile.TakeErrorStatus() != 0) return;
  const std::array<ResultRecord, PlayerSlot + 1> inMemory = ResultTable;
  for (int i = 1; i <= StoredResults; ++i) ReadResultRecord(ResultTable[i]);
  ResultFile.TakeErrorStatus();  // a short table is read as far as it goes
  if (!ResultTableUnsaved) return;
  const ResultRecord newResult = ResultTable[PlayerSlot];
  for (int i = 1; i <= StoredResults; ++i) {
    if (!SameText(inMemory[i].name, PlayerName)) continue;
    ResultTable[PlayerSlot] = inMemory[i];
    EnterPlayersResult();
  }
  ResultTable[PlayerSlot] = newResult;
}

// Writes slots 1..9: into the file still open from ReadTableAsOnDisk, or afresh. A
// failure is told once a run (TellPlayer), and the game goes on with the table
// in memory; the next game's write tries again.
void WriteStoredResults() {
  if (ResultFile.IsOpen()) {
    ResultFile.Rewrite();
  } else {
    ResultFile.Create(ResultFileName, ResultRecordSize);
  }
  for (int i = 1; i <= StoredResults; ++i) WriteResultRecord(ResultTable[i]);
  ResultFile.Close();
  ResultTableUnsaved = ResultFile.TakeErrorStatus() != 0;
  if (ResultTableUnsaved && !SaveFailureReported) {
    SaveFailureReported = true;
    TellPlayer(std::string("QUADRON: the result table ") + ResultFileName +
               " could not be saved: " + ResultFile.FailureReason());
  }
}

}  // namespace

void ReadResultRecord(ResultRecord& record) {
  RecordBytes bytes = Encode(record);
  ResultFile.ReadRecord(bytes);
  record = Decode(bytes);
}

void WriteResultRecord(const ResultRecord& record) { ResultFile.WriteRecord(Encode(record)); }

void OpenResultFileToShow() {
  // Reading a closed file changes no slot: the table in memory stands.
  if (!ResultTableUnsaved) ResultFile.OpenExisting(ResultFileName, ResultRecordSize);
}

void CreateDefaultResultFile() {
  std::array<ResultRecord, StoredResults> defaults{};
  for (int i = 0; i < StoredResults; ++i) {
    ResultRecord& record = defaults[static_cast<size_t>(i)];
    record.name.Assign("Player " + std::to_string(i + 1));
    record.score = 0;
    record.year = 2012;
    record.month = 1;
    record.day = 1;
    record.hour = 12;
    record.minute = 0;
  }
  ResultFile.Create(ResultFileName, ResultRecordSize);
  for (const ResultRecord& record : defaults) WriteResultRecord(record);
  ResultFile.Close();
}

void RecordResult() {
  StampPlayersResult();
  ReadTableAsOnDisk();
  EnterPlayersResult();
  ResultTable[PlayerSlot].name.Assign(SavedPlayerName.Text().substr(0, NameCapacity));
  WriteStoredResults();
}
