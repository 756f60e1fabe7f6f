// Fuzz target for the track reader of NMEA 0183 logs, in the track readers' frame.
#include "targets/Targets.h"
#include "targets/TrackFrame.h"

int PvFuzzNmea(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunTrackReader(data, size, pv::gpx::Nmealesen);
    return 0;
}
