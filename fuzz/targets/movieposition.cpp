// Fuzz target for movie position texts: the location atom is found inside
// the bounds of the bytes, and a position read from its text is finite.

#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "browser/GpsPositions.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzMoviePosition(const std::uint8_t* data, std::size_t size) {
    const std::string text = pv::gps::Filmpositionstext(std::span<const UInt8>(data, size));
    pv::fuzz::Check(text.size() <= size);
    // The bytes as a position text themselves, and the text the atoms held.
    for (std::string_view t : {std::string_view(reinterpret_cast<const char*>(data), size), std::string_view(text)}) {
        double lat = 0, lon = 0;
        if (pv::gps::Filmpositionlesen(t, lat, lon)) pv::fuzz::Check(std::isfinite(lat) && std::isfinite(lon));
    }
    return 0;
}
