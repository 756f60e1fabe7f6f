// Fuzz target for the track reader of comma-separated logger files, in the track readers' frame.
#include "targets/Targets.h"
#include "targets/TrackFrame.h"

int PvFuzzCsvTrack(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunTrackReader(data, size, pv::gpx::Csvlesen);
    return 0;
}
