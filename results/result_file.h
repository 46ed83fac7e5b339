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
// A failed save has been told (TellPlayer); one line a run is enough.
extern bool SaveFailureReported;

// Reads the next record into `record`; where the file holds fewer bytes, only the
// first bytes of the record change.
void ReadResultRecord(ResultRecord& record);
void WriteResultRecord(const ResultRecord& record);

// Opens the file for a later result screen to read the table from; while the run's own
// table could not be saved it stays closed, and the screen shows the table in memory.
void OpenResultFileToShow();
// Writes the nine default records, replacing any file of that name.
void CreateDefaultResultFile();
// Enters the finished game's Score under PlayerName, stamped with the date and
// time, keeping one entry per name, and writes the best nine back to the file.
void RecordResult();
