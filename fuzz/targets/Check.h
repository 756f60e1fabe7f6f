// The fuzz targets' check of an invariant: a broken one is a finding, so the
// target aborts and the fuzzer keeps the input; the log names the line.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace pv::fuzz {

inline void Check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "fuzz target check failed at line %d\n", line);
    std::abort();
}

}  // namespace pv::fuzz
