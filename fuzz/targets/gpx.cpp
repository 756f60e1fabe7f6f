// Fuzz target for the track reader of GPX files, in the track readers' frame.
#include "targets/Targets.h"
#include "targets/TrackFrame.h"

int PvFuzzGpx(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunTrackReader(data, size, pv::gpx::Gpxlesen);
    return 0;
}
