// Fuzz target for the track reader of comma-separated logger files: any bytes
// scanned into the track list, which stays sorted by time with finite
// positions on the globe and never more points than its capacity.
#include <cmath>

#include "browser/GpxImport.h"
#include "records/Globals.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzCsvTrack(const std::uint8_t* data, std::size_t size) {
    pv::gpx::Trackleeren();
    const SInt32 n = pv::gpx::Csvlesen(std::string_view(reinterpret_cast<const char*>(data), size));
    pv::fuzz::Check(n == G_gpxcount && n >= 0 && n < pv::gpx::kTrackkapazitaet);
    for (SInt32 i = 0; i < G_gpxcount; ++i) {
        const Gpxpunkt& p = G_gpxptr[i];
        pv::fuzz::Check(std::isfinite(p.Hoehe) && std::fabs(p.Breite) <= 90 && std::fabs(p.Laenge) <= 180);
        if (i > 0) pv::fuzz::Check(G_gpxptr[i - 1].Zeit <= p.Zeit);
    }
    pv::gpx::Trackleeren();
    return 0;
}
