// GPS positions of EXIF records and showing them (GpsDisplay.cpp). Display
// modes: 0 the globe viewer, 2 its browser plug-in, 1 the web map. There is
// no globe viewer on this system: modes 0 and 2 show the position on the web
// map too, opened in the desktop's web browser (xdg-open, with an argument
// vector).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct ExifInfo;

// True when the record holds GPSLatitude and GPSLongitude as three rationals.
bool Gpspositionavailable(ExifInfo* exif);

// The record's position in signed degrees (south and west negative) and its
// viewing parameters: the heading (GPSImgDirection, -180 to below 180; 0 when
// absent), the range in metres (GPSDestDistance x 1,000; 1,000 when absent)
// and the tilt (the number after "tilt:" in GPSSatellites; 0 otherwise).
// Nothing is set without a latitude; with a latitude but no longitude only
// the latitude is set. True when the whole position was read.
bool Pvgetexifgps(ExifInfo* exif, double& latitude, double& longitude, double& heading, double& distance,
                  double& tilt);

// Shows a position: modes 0, 1 and 2 open the web map with the label (UTF-8,
// also when empty); other modes do nothing.
void Pvshowkoordinates(double latitude, double longitude, SInt16 mode, const std::string& nameUtf8);

// Shows the record's position with the label (UTF-8; "Image" when empty).
// A record without a position shows an alert saying so (with "misc verbose
// console" on, the missing tag is named on standard output); other modes
// than 0 to 2 do nothing.
void Pvshowingoogleearth(ExifInfo* exif, SInt16 mode, const std::string& nameUtf8);
// The same for an image's EXIF record, labelled with the file's own name.
void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName);

namespace pv::gps {
// The kinds of map (the GPS menu's three Show in Map items).
constexpr SInt16 kAnsichtkarte = 0, kAnsichtsatellit = 1, kAnsichtgelaende = 2;
// The web map's address for a position and a label (UTF-8): the query "q"
// with latitude and longitude (6 decimals, "." as separator), "+(", the
// percent-encoded label and ")", then "&t=k" for the satellite pictures or
// "&t=p" for the terrain.
std::string Kartenadresse(double latitude, double longitude, const std::string& nameUtf8,
                          SInt16 ansicht = kAnsichtkarte);
// Opens that address in the desktop's web browser: 0, or the status of
// starting it, which is also shown in an alert.
OSErr Karteoeffnen(double latitude, double longitude, const std::string& nameUtf8, SInt16 ansicht = kAnsichtkarte);
}  // namespace pv::gps
