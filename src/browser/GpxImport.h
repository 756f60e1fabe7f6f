// GPS tracks (GpxImport.cpp): the one track of the application, a list of
// points sorted by time (G_gpxptr, G_gpxcount, G_gpxarrlen in
// records/Globals.h), filled from GPX files, comma-separated logger files
// (index, tag, YYMMDD, hhmmss, latitude with N/S, longitude with E/W,
// altitude) and NMEA 0183 logs. Track times are UTC seconds since 1904.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Reads one track file (asked for with the open dialog when `file` is nil;
// cancelling changes nothing) and inserts its points; `mode` not 0 clears
// the list first. The extension decides the reader: GPX, CSV, anything else
// NMEA.
void Opengpxfile(const FSSpec* file, SInt16 mode);

// Asks for a folder (prompt: program string 1253), clears the list and reads
// every GPX, LOG and TXT file directly inside it into one sorted list.
void Opengpxfiles();

// Inserts one point in time order (after the points of equal time); the
// list holds at most 99,999 points, further ones are dropped. `zeittext`
// only feeds the diagnostic line.
void Gpxpunkteinfuegen(SInt64 zeit, double latitude, double longitude, double altitude, const Str255& zeittext);

// The date-and-time readers of the NMEA (time hhmmss, date ddmmyy) and the
// comma-separated (time hhmmss, date YYMMDD) logs: UTC seconds since 1904.
// False when a field is missing or not made of digits.
bool Rmcdatumzeit(std::string_view zeit, std::string_view datum, SInt64& sekunden);
bool Csvdatumzeit(std::string_view zeit, std::string_view datum, SInt64& sekunden);

namespace pv::gpx {

inline constexpr SInt32 kTrackkapazitaet = 100000;

// Disposes the list (count and capacity 0).
void Trackleeren();

// The scans of the three formats over a file's bytes; each inserts the
// points it finds and returns their number.
SInt32 Gpxlesen(std::string_view daten);
SInt32 Csvlesen(std::string_view daten);
SInt32 Nmealesen(std::string_view daten);
// The scan chosen by the upper-case extension ("GPX", "CSV", else NMEA).
SInt32 Tracklesen(std::string_view daten, std::string_view endung);

// A GPX time ("2008-05-17T12:34:56Z", "…+02:00", "…-0530", fractions
// ignored) as UTC seconds since 1904; false without a full date and time.
bool Gpxzeitlesen(std::string_view text, SInt64& sekunden);

// The time of day with seconds and the short date of a track time, as the
// track dialog and the tool bar show them.
void Gpxzeittexte(SInt64 zeit, Str255& uhrzeit, Str255& datum);

}  // namespace pv::gpx
