// The outside metadata tool's grouped tag listing (info kind 2 of the big
// preview's text strip) cut into lines of label and value
// (ToolListing.cpp). Outside input: every length is bounded.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text/PascalStrings.h"

namespace pv::browser {

// One line: the label (the text before the first ":", trailing blanks
// removed) and the value (the rest of the line after the ":", its leading
// blank kept); a line without ":" is a label alone. Each part holds at most
// 255 bytes, cut before a UTF-8 character that would not fit whole.
struct Werkzeugzeile {
    Str255 label;
    Str255 wert;
    bool hatwert = false;
};

// At most this many lines are taken from a listing.
inline constexpr std::size_t kWerkzeugzeilenmax = 299;

// The lines of the listing (lines end at carriage returns; a line feed
// after one, or alone, ends a line too). Empty lines are skipped.
std::vector<Werkzeugzeile> Werkzeuglistezerlegen(const char* daten, std::size_t laenge);

}  // namespace pv::browser
