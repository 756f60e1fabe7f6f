// GPS positions of images and browser files (GpsPositions.cpp): typing a
// position (dialog 4042), taking the view of a globe viewer (dialog 4056;
// no such viewer is reachable here, which the command says), writing a
// position into files through the outside metadata tool or into an image's
// EXIF record, and showing the position of a file on a web map.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;
struct Bildrec;
struct ExifInfo;

// A view of the globe viewer: signed degrees (south and west negative),
// the viewing distance in metres, tilt and heading in degrees; `dialog`
// shows dialog 4056 before it is written.
struct Gpsansicht {
    double latitude = 0, longitude = 0, distance = 0, tilt = 0, heading = 0;
    bool dialog = true;
};

// Dialog 4042: a position typed for all selected files.
void Addeditgps(Browserrec* browser);

// Shows the position of the first selected file (a movie's position text,
// else its EXIF or XMP position) on the web map; modes 0 to 2 alike.
void Browsershowfileingoogle(Browserrec* browser, SInt16 mode);

// Shows the position of one entry (its alias target for an alias) the same
// way; the GPS mark of a thumbnail uses it.
struct Browserdateirec;
void Browserdateiaufkarte(const Browserdateirec& eintrag, SInt16 mode);

// Writes a globe viewer's view into all selected files (`profi` picks the
// viewer). Without a view given the viewer is asked, and message 281 says
// that none answers.
void Browsersetgps(Browserrec* browser, SInt16 profi, const Gpsansicht* ansicht);
// The same into the front image's EXIF record (with the altitude settings
// of dialog 4056 honoured as for files).
void Bildsetgps(Bildrec* bild, SInt16 profi, const Gpsansicht* ansicht);

// Dialog 4042 for the front image.
void Bildaddgps(Bildrec* bild);

// Writes one position into one file through the outside metadata tool,
// keeping its dates. A file that has a position already is asked about
// while `fragen` (alert 2027 when `mehrere`, else 2024): button 1 skips it
// (noErr), button 3 of 2027 sets `alle`. The tool's status. `abgelehnt`,
// when given, tells whether the user kept the old position.
OSErr Setfilegps(const FSSpec& datei, double latitude, double longitude, double altitude, bool mithoehe,
                 double distance, double tilt, double heading, bool zusatz, bool fragen, bool mehrere, bool& alle,
                 bool* abgelehnt = nullptr);

// Writes a position into an in-memory EXIF record (made when nil, with the
// Software tag). A record with a position is asked about first (alert
// 2024; button 1 leaves it). The altitude is written only with `mithoehe`
// (else 0). True when written.
bool Exifgpssetzen(ExifInfo*& exif, double latitude, double longitude, double distance, double tilt, double heading,
                   bool zusatz, double altitude = 0, bool mithoehe = false);

// The position text of a QuickTime movie (its user data's location: signed
// latitude directly followed by signed longitude, then more); empty when
// it has none.
void Getmoviegpsposition(const FSSpec& datei, std::string& text);

namespace pv::gps {

// Latitude and longitude of a movie position text ("+40.7128-074.0060/").
// False when the text holds no two numbers.
bool Filmpositionlesen(std::string_view text, double& latitude, double& longitude);

// The location text found in a movie's bytes (its atoms walked within the
// bounds); empty when there is none.
std::string Filmpositionstext(std::span<const UInt8> daten);

// The value of a RATIONAL as this system writes it: the denominator by the
// value's magnitude, the numerator rounded.
void Rationalbilden(double wert, UInt32& zaehler, UInt32& nenner);

}  // namespace pv::gps
