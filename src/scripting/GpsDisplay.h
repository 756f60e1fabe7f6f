// GPS positions of EXIF records and showing them (GpsDisplay.cpp). There is
// no globe viewer on this system: every position is shown on the web map,
// in the desktop's web browser.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"

struct Bildrec;
struct ExifInfo;

// True when the record holds GPSLatitude and GPSLongitude.
bool Gpspositionavailable(ExifInfo* exif);

// The record's position in signed degrees (south and west negative) and its
// additional data: the heading (GPSImgDirection), the distance in metres
// (GPSDestDistance in kilometres) and the tilt (the "tilt:" text of
// GPSSatellites); 0 for what it lacks. False without a position.
bool Pvgetexifgps(ExifInfo* exif, double& latitude, double& longitude, double& heading, double& distance,
                  double& tilt);

// Shows a position on the web map: its address with the latitude and
// longitude (6 decimals) and the name, percent-encoded, as the marker's
// label. The mode (0 to 2) is not used: there is one map.
void Pvshowkoordinates(double latitude, double longitude, SInt16 mode, const std::string& nameUtf8);

// Shows the record's position; a record without one is said to have none.
void Pvshowingoogleearth(ExifInfo* exif, SInt16 mode, const std::string& nameUtf8);
// The same for an image's EXIF record.
void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName);

namespace pv::gps {
// The web map's address for a position and a label (UTF-8).
std::string Kartenadresse(double latitude, double longitude, const std::string& nameUtf8);
}  // namespace pv::gps
