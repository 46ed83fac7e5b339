// SPDX-License-Identifier: MIT
// Writes whole result tables through the game's own result-file code, to be killed
// in the middle of it.
//
//   result_writer once A|B    writes table A or B once into ./rcrdlsta
//   result_writer loop        writes A, B, A, B, ... until it is killed

#include <cstdio>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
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
  std::fprintf(stderr, "usage: %s once A|B | loop\n", argv[0]);
  return 2;
}
