// Placeholder until the target is written.
#include "targets/Targets.h"

int PvFuzzTiff(const std::uint8_t*, std::size_t) { return 0; }
