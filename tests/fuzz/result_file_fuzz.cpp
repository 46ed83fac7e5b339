// SPDX-License-Identifier: MIT
// One input is the whole result file as the game finds it. The first result screen
// reads it and takes a name, a result is recorded, the later screen reads the written
// file back and a second result is recorded. Whatever the input, every written file
// holds nine well-formed records and no slot of the table claims a longer name than
// its bytes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "platform/headless.h"
#include "platform/program.h"
#include "results/result_file.h"
#include "results/result_screen.h"
#include "results/result_table.h"
#include "tests/support/game_reset.h"
#include "tests/support/result_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr size_t WrittenFileSize = StoredResults * ResultRecordSize;
constexpr int16_t HighestScore = 0x7FFF;

// Made once per process and reused. Every write of the result file is synced to disk,
// so the directory goes in memory where that is possible. It is the current directory
// only while an input runs: the fuzzer's own paths may be relative.
class FuzzDirectory {
 public:
  FuzzDirectory() {
    std::error_code error;
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
    std::random_device random;
    path_ = base / ("quadron-fuzz-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~FuzzDirectory() { Remove(); }
  FuzzDirectory(const FuzzDirectory&) = delete;
  FuzzDirectory& operator=(const FuzzDirectory&) = delete;

  // Enters the directory, emptied of whatever the previous input left: the result
  // file, and any temporary file.
  void Enter() {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  void Leave() {
    if (!previous_.empty()) fs::current_path(previous_);
    previous_.clear();
  }
  void Remove() {
    Leave();
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
  fs::path previous_;
};

FuzzDirectory& Directory() {
  static FuzzDirectory directory;
  return directory;
}

// Back in the fuzzer's directory first, so that it saves the input where it means to.
[[noreturn]] void Fail(const std::string& what) {
  Directory().Remove();
  std::fprintf(stderr, "result_file_fuzz: %s\n", what.c_str());
  std::abort();
}

// The last bytes choose the scores. Past the nine records they are read by nothing
// else, so the fuzzer can steer the scores without disturbing the table.
int16_t ScoreFrom(const uint8_t* data, size_t size, size_t fromEnd) {
  if (size < fromEnd + 2) return static_cast<int16_t>(size);
  const size_t at = size - fromEnd - 2;
  return static_cast<int16_t>((data[at] | data[at + 1] << 8) & HighestScore);
}

void CheckTable(const char* when) {
  for (int i = 1; i <= PlayerSlot; ++i) {
    if (ResultTable[i].name.length > NameCapacity) {
      Fail(std::string(when) + ": slot " + std::to_string(i) + " has name length " +
           std::to_string(ResultTable[i].name.length));
    }
  }
}

void CheckWrittenFile(const char* when) {
  const std::vector<uint8_t> file = ReadFile(ResultFileName);
  if (file.size() != WrittenFileSize) {
    Fail(std::string(when) + ": the written file has " + std::to_string(file.size()) + " bytes");
  }
  for (int i = 0; i < StoredResults; ++i) {
    const uint8_t length = file[static_cast<size_t>(i * ResultRecordSize)];
    if (length > NameCapacity) {
      Fail(std::string(when) + ": written record " + std::to_string(i + 1) + " has name length " +
           std::to_string(length));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Directory().Enter();
  headless::Reset();
  ResetGameState();
  WriteFile(ResultFileName, std::vector<uint8_t>(data, data + size));

  const int16_t firstScore = ScoreFrom(data, size, 0);
  const int16_t secondScore = ScoreFrom(data, size, 2);
  headless::TypeAt(0ms, "zed\r");
  headless::KeyAt(3s, ' ');
  // Only a hang would get this far: both screens together wait about two seconds.
  headless::StopAt(30s);

  bool finished = false;
  const int exitCode = headless::Run([&] {
    InitGame();
    NameEntryState = NameToBeEntered;
    ShowResults();
    CheckTable("first screen");
    if (NameEntryState != NameEntered) Fail("the first screen took no name");
    Score = firstScore;
    RecordResult();
    CheckTable("first result");
    CheckWrittenFile("first result");
    ShowResults();
    CheckTable("later screen");
    Score = secondScore;
    RecordResult();
    finished = true;
    EndProgram(0);
  });

  if (exitCode != 0) Fail("the run ended with " + std::to_string(exitCode));
  if (!finished) Fail("the program ended before the second result");
  CheckTable("second result");
  CheckWrittenFile("second result");
  Directory().Leave();
  return 0;
}
