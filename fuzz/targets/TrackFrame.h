// The frame of the GPS track readers' fuzz targets: any bytes scanned into
// an empty track list by one reader; the list stays sorted by time, with
// finite positions on the globe and never more points than its capacity.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "browser/GpxImport.h"
#include "records/Globals.h"
#include "targets/Check.h"

namespace pv::fuzz {

inline void RunTrackReader(const std::uint8_t* data, std::size_t size, SInt32 (*reader)(std::string_view)) {
    pv::gpx::Trackleeren();
    const SInt32 n = reader(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(n == G_gpxcount && n >= 0 && n < pv::gpx::kTrackkapazitaet);
    for (SInt32 i = 0; i < G_gpxcount; ++i) {
        const Gpxpunkt& p = G_gpxptr[i];
        Check(std::isfinite(p.Hoehe) && std::fabs(p.Breite) <= 90 && std::fabs(p.Laenge) <= 180);
        if (i > 0) Check(G_gpxptr[i - 1].Zeit <= p.Zeit);
    }
    pv::gpx::Trackleeren();
}

}  // namespace pv::fuzz
