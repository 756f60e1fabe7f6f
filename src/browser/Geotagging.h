// Geotagging and the track dialog (Geotagging.cpp): browser files get the
// position of the loaded track (GpxImport.h) at their capture time, corrected
// by the camera's time zone; GPS positions are removed through the outside
// metadata tool; dialog 4046 lists the track points.
#pragma once

#include <string_view>

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"

struct Browserrec;

// Geotags the selected files (after the time-zone dialog): a file whose
// corrected capture time lies on the track gets the interpolated position.
// A kept old position leaves the entry unmarked; files the tool could not
// write are counted in one message at the end.
void Applygpx(Browserrec* browser);

// Dialog 4046: the track points with a scroll bar.
void Showgpxdata();

// After alert 2026 (button 2 goes on) removes the GPS position of every
// selected file that has one.
void Deletegps(Browserrec* browser);

// The time-zone dialog (4048): stores "default time zone" and "time zone
// offset"; true on OK.
bool Selecttimezone();

// The draw procedures of the track dialog's header and list.
void Gpxlistekopfzeichnen(DialogRef dialog, DialogItemIndex item);
void Gpxlistezeichnen(DialogRef dialog, DialogItemIndex item);

namespace pv::gpx {
// The offset of a time-zone item text ("UTC+5:30"): three characters, the
// sign, one or two digits of hours, optionally ":" and two of minutes, in
// seconds. False (offset 0) when no hours follow the first four characters.
bool Zeitzonenoffset(std::string_view text, SInt32& offset, SInt32& stunden, SInt32& minuten);
// The track's position at a UTC moment (seconds since 1904), interpolated
// between the two points around it; false before the first point and from
// the last point on.
bool Trackposition(SInt64 zeit, double& latitude, double& longitude, double& altitude);
}  // namespace pv::gpx
