// SPDX-License-Identifier: MIT
#pragma once
// The shared record file's descriptor, opened with a right the program gave up
// afterwards (shared_record_file.cpp), which could not open it for writing again. Every
// later opening of a name that leads to that very file (record_file_system.cpp) is a
// copy of the descriptor: each read, lock and write of the file goes through the one
// opened then. A copy shares the file's position and lock with it, so one record file
// at a time has it open, as the result file is.

namespace record_system {

// Takes over `fd`, kept open to the program's end.
void KeepGrantedFile(int fd);

}  // namespace record_system
