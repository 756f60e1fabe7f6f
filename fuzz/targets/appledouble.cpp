// Fuzz target for AppleDouble sidecars: a parsed sidecar is rebuilt and must
// parse back to the same contents.

#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/files/AppleDouble.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
}  // namespace

int PvFuzzAppleDouble(const std::uint8_t* data, std::size_t size) {
    pv::files::SidecarData parsed;
    if (pv::files::ParseAppleDouble(std::span<const UInt8>(data, size), parsed) != noErr) return 0;
    const std::vector<UInt8> rebuilt = pv::files::BuildAppleDouble(parsed);
    pv::files::SidecarData again;
    Check(pv::files::ParseAppleDouble(rebuilt, again) == noErr);
    Check(again.resourceFork == parsed.resourceFork);
    Check(again.comment == parsed.comment);
    // The builder always writes a Finder-info entry, as Mac systems do; what
    // the input held must come back unchanged.
    Check(!parsed.hasFinderInfo ||
          (again.hasFinderInfo && std::memcmp(again.finderInfo, parsed.finderInfo, sizeof parsed.finderInfo) == 0));
    return 0;
}
