// SPDX-License-Identifier: MIT
#pragma once
// The result file "rcrdlsta" in the current directory: nine records of 21 bytes,
// best first, and the ranking of each finished game into it.

#include "platform/record_file.h"
#include "results/result_table.h"

inline constexpr char ResultFileName[] = "rcrdlsta";
constexpr int ResultRecordSize = 21;

// The result file while a routine has it open.
extern RecordFile ResultFile;
// The last write of the table failed: the run's own table lives only in memory, and
// the result screens show it rather than the file.
extern bool ResultTableUnsaved;
// That the table could not be saved, and that it could not be read, have been told
// (TellPlayer); one line of each a run is enough.
extern bool SaveFailureReported;
extern bool ReadFailureReported;

// Reads the next record into `record`; where the file holds fewer bytes, only the
// first bytes of the record change.
void ReadResultRecord(ResultRecord& record);
void WriteResultRecord(const ResultRecord& record);

// Opens the file for the first result screen to read the table from. A missing file,
// and an empty one (a table never written), first get the default table. A table that
// cannot be read, or cannot be saved, is told at once; the screen then shows the table
// in memory, and the saves go on as for a table that can be.
void OpenResultFileFirstTime();
// Opens the file for a later result screen to read the table from; while the run's own
// table could not be saved it stays closed, and the screen shows the table in memory.
void OpenResultFileToShow();
// Writes the nine default records where there is no table: no file of that name, or an
// empty one, filled under its lock unless another run wrote a table into it meanwhile.
void CreateDefaultResultFile();
// Enters the finished game's Score under PlayerName, stamped with the date and
// time, keeping one entry per name, and writes the best nine back to the file.
void RecordResult();
