// Placeholder until the reader lands.
#include "targets/Targets.h"

int PvFuzzBmp(const std::uint8_t*, std::size_t) { return 0; }
