// How many threads the pixel loops, the compressors and the converter's
// read-ahead may use: the processors this process may run on (its affinity
// mask), or the number in the environment variable PIXVANE_THREADS (1 makes
// every such loop run on the calling thread alone). Every result is the same
// whatever the number; only the time changes.
#pragma once

namespace pv::threads {

// The number of threads to use, at least 1 and at most 64.
int Arbeitsthreads();

// Replaces the number for this process (tests compare one thread with
// several); 0 goes back to the environment and the processors.
void Arbeitsthreadssetzen(int anzahl);

}  // namespace pv::threads
