// SPDX-License-Identifier: MIT
// Writes whole result tables through the game's own result-file code, to be killed
// in the middle of it; or records one result as a run of the game does, at a moment
// shared with other writers.
//
//   result_writer once A|B    writes table A or B once into ./rcrdlsta
//   result_writer loop        writes A, B, A, B, ... until it is killed
//   result_writer record NAME SCORE READY GO
//                             reads ./rcrdlsta as the first result screen does, makes
//                             the file READY, waits for the file GO to appear, and then
//                             records SCORE under NAME as at the end of a game; the exit
//                             status is 1 where the table could not be saved

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/game_state.h"
#include "results/result_file.h"
#include "results/result_table.h"

namespace {

void WriteTable(char which) {
  for (int i = 1; i <= StoredResults; ++i) {
    ResultRecord& record = ResultTable[i];
    record.name.Assign(std::string(1, which) + std::to_string(i) + "-table");
    record.score = static_cast<int16_t>((which == 'A' ? 1000 : 2000) - i);
    record.year = 2026;
    record.month = 12;
    record.day = 22;
    record.hour = 12;
    record.minute = static_cast<int16_t>(i);
  }
  ResultFile.Create(ResultFileName, ResultRecordSize);
  for (int i = 1; i <= StoredResults; ++i) WriteResultRecord(ResultTable[i]);
  ResultFile.Close();
}

constexpr std::chrono::milliseconds GoPollInterval{1};

int RecordAtOnce(const std::string& name, int16_t score, const std::filesystem::path& ready,
                 const std::filesystem::path& go) {
  OpenResultFileFirstTime();
  for (int i = 1; i <= StoredResults; ++i) ReadResultRecord(ResultTable[i]);
  ResultFile.Close();
  SavedPlayerName.Assign(name);
  PlayerName.Assign(name);
  std::ofstream(ready).close();
  while (!std::filesystem::exists(go)) std::this_thread::sleep_for(GoPollInterval);
  Score = score;
  RecordResult();
  return ResultTableUnsaved ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "record" && argc == 6) {
    return RecordAtOnce(argv[2], static_cast<int16_t>(std::stoi(argv[3])), argv[4], argv[5]);
  }
  if (mode == "once" && argc > 2 && (argv[2][0] == 'A' || argv[2][0] == 'B')) {
    WriteTable(argv[2][0]);
    return ResultFile.TakeErrorStatus() == 0 ? 0 : 1;
  }
  if (mode == "loop") {
    for (;;) {
      WriteTable('A');
      WriteTable('B');
    }
  }
  std::fprintf(stderr, "usage: %s once A|B | loop | record NAME SCORE READY GO\n", argv[0]);
  return 2;
}
