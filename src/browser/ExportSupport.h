// What the browser's export commands share: the selected files as paths,
// the folder the browser shows, silent loading of an image, drawing a part
// of a 32-bit image scaled into another buffer, and writing a JPEG file.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Browserrec;
struct Browserdateirec;

namespace pv::browserexport {

// One selected entry: its POSIX path, whether it is a folder, its entry.
struct Gewaehlt {
    std::string pfad;
    bool ordner = false;
    const Browserdateirec* eintrag = nullptr;
};

// The selected entries of the browser in list order (files, and folders
// when `mitordnern`); entries whose path cannot be made are left out.
std::vector<Gewaehlt> Auswahl(const Browserrec* browser, bool mitordnern);

// The POSIX path of the folder the browser shows; empty when unknown.
std::string Browserordnerpfad(const Browserrec* browser);

// True when both paths name the same folder on disk.
bool Gleicherordner(const std::string& a, const std::string& b);

// The folder chosen with the choose-folder dialog (prompt: program string
// `prompt`); empty when cancelled.
std::string Ordnerwaehlen(SInt16 prompt);

// The folder chosen for an export (prompt: program string `prompt`); empty
// when cancelled, and empty with message 284 when it is the folder the
// browser shows.
std::string Exportordnerwaehlen(const Browserrec* browser, SInt16 prompt);

// Loads the image of the file without a window, asking nothing; nil when it
// cannot be opened. Free it with Bildfreigeben.
Bildrec* Leiseladen(const std::string& pfad);
void Bildfreigeben(Bildrec*& bild);

// Makes the image 32 bits without alpha channel, colour mode RGB. False when
// the depth cannot be changed.
bool Auf32bitohnealpha(Bildrec* bild);

// Draws the part `quelle` of the 32-bit buffer `von` scaled into the
// rectangle `ziel` of the 32-bit buffer `nach` (each target pixel the mean
// of the source pixels it covers). Parts outside either buffer are clipped.
void Teilzeichnen(GWorldPtr von, const Rect& quelle, GWorldPtr nach, const Rect& ziel);

// A new 32-bit buffer of the size filled with the colour (alpha 0, opaque).
GWorldPtr Neuerpuffer(SInt32 breite, SInt32 hoehe, UInt8 rot, UInt8 gruen, UInt8 blau);

// Replaces the image's pixels by the 32-bit buffer (the image takes it).
void Pixelersetzen(Bildrec* bild, GWorldPtr puffer);

// Writes the image as a JPEG file at `pfad` with the default save settings
// at the quality, with 72 pixels per inch unless `eigeneaufloesung`;
// `metadaten` keeps the image's EXIF, IPTC, XMP and profile. True when the
// file was written.
bool Jpegschreiben(Bildrec* bild, const std::string& pfad, SInt32 qualitaet, bool metadaten,
                   bool eigeneaufloesung = false);

// Copies the file into the folder under its own name with its forks, Finder
// information and dates; false when the copy failed or was stopped.
bool Dateikopieren(const std::string& quelle, const std::string& ordner);

// "<prefix><number, at least 4 digits>.JPG".
std::string Nummername(const char* prefix, SInt32 nummer);

// The extension of a name after its last dot (empty without one) and the
// name before it.
std::string Endung(const std::string& name);
std::string Ohneendung(const std::string& name);

// The last component of a path.
std::string Dateiname(const std::string& pfad);

bool Existiert(const std::string& pfad);
bool Istordner(const std::string& pfad);

}  // namespace pv::browserexport

namespace pv::browserexport::detail {
// The last export command started, as "routine(first argument)"; the menu
// tests read it. Laufmerken("", 0) clears it.
void Laufmerken(const char* routine, SInt32 zahl);
const std::string& Letzterlauf();
}  // namespace pv::browserexport::detail
