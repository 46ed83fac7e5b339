// SPDX-License-Identifier: MIT
#pragma once
// Timing points in the window backend, for the benchmark build (quadron_measured,
// compiled with QUADRON_MEASURE). In every other build they are empty and vanish.
//
// With QUADRON_MEASURE, each key event's arrival is timed, each Present gives the
// latency of every key that arrived since the Present before it, and at the end a
// report goes to the file named by QUADRON_MEASURE_OUT (nothing when it is unset):
// the realtime of the first Present and of every Present, the peak resident memory,
// and the latencies, each with the time from the frame before the key to the key.

namespace measurement {

#ifdef QUADRON_MEASURE
void KeyArrived();
void Presented();
void Ending();
#else
inline void KeyArrived() {}
inline void Presented() {}
inline void Ending() {}
#endif

}  // namespace measurement
