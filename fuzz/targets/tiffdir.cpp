// Placeholder until the target is written.
#include "targets/Targets.h"

int PvFuzzTiffDirectory(const std::uint8_t*, std::size_t) { return 0; }
