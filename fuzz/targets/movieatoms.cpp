// Fuzz target for the movie atom reader: the input is a QuickTime / MP4 file
// in memory; its date and location texts are read from the movie's atoms.
#include <cstdlib>

#include "metadata/MovieAtoms.h"
#include "targets/Targets.h"

int PvFuzzMovieAtoms(const std::uint8_t* data, std::size_t size) {
    Str255 date("unchanged"), location("unchanged");
    const OSErr status = pv::metadata::movie::DateAndLocation(data, size, date, location);
    if (status != noErr && (date.str() != "unchanged" || location.str() != "unchanged")) std::abort();
    return 0;
}
