// A movie's recording date and place, read from the metadata items of its
// QuickTime / MP4 file: the user-data items of the movie ('moov'/'udta': a
// four-byte key such as "\xA9day" or "\xA9xyz" with its text) and the items
// of its metadata atoms ('meta' with 'keys' and 'ilst', or with an item list
// keyed by four-byte codes). The creation date is the value of the last item
// whose key's second to fourth bytes are "day", the location (an ISO 6709
// text such as "+48.8577+002.2950/") that of the last whose are "xyz"; the
// long keys "com.apple.quicktime.creationdate" and
// "com.apple.quicktime.location.ISO6709" count as well. A movie without a
// date item gives the creation time of its movie header ('mvhd'), as
// "YYYY-MM-DDTHH:MM:SSZ", when that is set.
//
// The file is outside data: every atom's size is checked against its parent
// (64-bit sizes and "to the end" sizes included) before it is read, nesting
// is capped, and of a movie's atoms only the movie header, the user data and
// the metadata atoms are read into memory.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// The file holds no movie atom.
inline constexpr OSErr kMovieNotFound = -2048;
// The movie atom, or an atom of the file before it, is damaged (its size
// runs past its container or is smaller than its header).
inline constexpr OSErr kMovieDamaged = -2010;

// Sets `date` and `location` to the movie file's creation date and location
// texts (at most 255 bytes each); each is changed only when the movie has
// one. Returns 0, the file's open or read error, kMovieNotFound or
// kMovieDamaged (nothing is changed then).
OSErr GetMovieMetaDateAndLocation(const FSSpec& movie, Str255& date, Str255& location);

namespace pv::metadata::movie {
// The same over a whole movie file in memory.
OSErr DateAndLocation(const UInt8* data, std::size_t size, Str255& date, Str255& location);
}  // namespace pv::metadata::movie
