// Catalogue sheets (contact sheets): the images of a folder, a folder tree or
// a list of chosen files printed as pages of cells, each cell the picture
// scaled into it with a column of information lines under it, and every page
// with up to two header lines and one footer line made from templates. One
// run either prints or writes one PDF file.
//
// A run works page by page in two passes. While the files are laid out each
// image is loaded, converted, optionally reduced and its pixels are parked in
// a file of its own in the private temporary folder, so that memory holds one
// decoded image at a time however many cells a page has; when the page is
// full it is drawn from those files into the page's port and the files are
// removed.
//
// Cell file (host byte order, read back only by the same run): 1,536 bytes of
// palette (256 entries of red, green, blue, unsigned 16-bit each), then the
// rows top first, each `zeilenbytes` long as in the pixel buffer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Prozentdialogrec;

// Starts a catalogue. `ordnergegeben`: `ordner` is the folder (else the user
// chooses one). `dateiengegeben`: the caller filled the global file list
// (G_anfdateiptr) with the files of `ordner`; the run takes and frees it.
// `pdfziel` (may be nil): the run writes that PDF file instead of printing.
// Failures are reported to the user.
void Katalogdrucken(SInt16 ordnergegeben, const FSSpec& ordner, SInt16 dateiengegeben, const FSSpec* pdfziel);

// Runs the initialisers of the units the catalogue uses, once.
void Katalogutil_init();

// What the options dialog's margin button needs of the page format: the
// paper and the imageable area in device dots and the resolution.
struct Katalogseitenformat {
    Rect papier{};
    Rect seite{};
    SInt32 aufloesungh = 72, aufloesungv = 72;
};

// The contact sheet options dialog (223). `format` (may be nil: the current
// page format at 72 dots per inch) serves the margin button. True when left
// with OK, which stores the settings; Cancel keeps them, except the margins
// set by the margin button, the information lines and the colours chosen on
// the swatches, which are stored at once.
bool Katalogoptionendialog(const Katalogseitenformat* format);

namespace pv::katalog {

inline constexpr SInt32 kZellenjeseite = 1600;   // cells allocated per page
inline constexpr SInt32 kZellenschluss = 1598;   // a page with more cells is closed
inline constexpr SInt32 kInfozeilenmax = 64;
inline constexpr SInt32 kPalettenbytes = 1536;
inline constexpr SInt32 kOhneende = 0x7fffffff;   // no last page

// One cell of a page.
struct Katalogzelle {
    Str255 name;
    SInt32 breite = 0, hoehe = 0;          // printed size in device dots
    Rect pixelrect{};                      // (0, 0, pixel width, pixel height) of the parked pixels
    SInt16 tiefe = 0;                      // bits per parked pixel
    SInt32 zeilenbytes = 0;                // bytes per parked row
    SInt32 dateigroesse = 0;
    Rect bildrect{};                       // relative to the picture area until drawn
    Rect textrect{};
    SInt32 reihe = 0;                      // free-flow row
    SInt32 zellbreite = 0;                 // width taken in its free-flow row
    FSSpec tempdatei{};
    bool geparkt = false;                  // the cell file exists
    std::array<std::optional<std::string>, kInfozeilenmax> infotexte;  // UTF-8, per information code
    SInt16 ordnervol = 0;
    SInt32 ordnerid = 0;
};

// Where the pages go: the print session's pages or, in tests, plain buffers.
class Katalogausgabe {
public:
    virtual ~Katalogausgabe() = default;
    // Begins a page and makes its port current; 0 or the status.
    virtual OSErr Seitebeginnen() = 0;
    // Ends the page begun last.
    virtual void Seitebeenden() = 0;
    // The session's error after drawing (0 when none).
    virtual OSErr Fehler() = 0;
};

// The state of one run.
struct Katalogzustand {
    FSSpec wurzel{};                 // the folder the run started with, base of "&deltapath"
    FSSpec ordner{};                 // the folder being read
    std::vector<Katalogzelle> zellen;  // kZellenjeseite cells
    SInt32 zellenanzahl = 0;
    SInt32 bildbreite = 0, bildhoehe = 0;  // the area for cells
    SInt32 x = 0, y = 0, reihenhoehe = 0;  // free-flow cursor
    bool platziert = false;
    SInt32 textzeilenhoehe = 0, titelzeilenhoehe = 0;
    SInt32 randlinks = 0, randrechts = 0, randoben = 0, randunten = 0;
    SInt32 seitennummer = 1;
    SInt32 reihennummer = 1;
    SInt32 gesamtseiten = -1;
    Rect papier{};
    Rect seite{};                    // the imageable area (origin at its top left)
    // The run.
    SInt32 aufloesungh = 72, aufloesungv = 72;
    double skalah = 1, skalav = 1;
    SInt32 dateizaehler = 1;
    SInt32 ladungen = 0;
    SInt64 geparktebytes = 0;
    SInt32 ersteseite = 1, letzteseite = kOhneende;
    SInt32 kopfzeilen = 0, fusszeilen = 0;
    OSErr status = noErr;
    bool abgebrochen = false;        // Stop, Command-period or Escape
    SInt32 gezeichneteseiten = 0;    // pages drawn and ended without error
    Katalogausgabe* ausgabe = nullptr;
    Prozentdialogrec* fortschritt = nullptr;
};

// Page geometry at the start of a folder: fonts, margins, picture area.
void Seitengeometrie(Katalogzustand& z);
// Lays out the files of the global file list, closing pages as they fill.
void Katalogseitenfuellen(Katalogzustand& z);
// Draws the page when its number lies in the range, then empties it.
void Katalogseitefertig(Katalogzustand& z);
// The two caption texts of cell `index`: its name, and size, depth and file size.
void Zellenbeschriftung(const Katalogzustand& z, SInt32 index, Str255& name, Str255& beschriftung);
// Draws the current page into the current port; 0 or the first error.
OSErr Katalogseitezeichnen(Katalogzustand& z);
// Expands the placeholders of a header or footer template.
void Platzhalterersetzen(const Katalogzustand& z, const Str255& vorlage, Str255& ergebnis, SInt32 seite,
                         SInt32 seiten, SInt32 zaehler);
// Removes the cell files of the page still parked.
void Zellenaufraeumen(Katalogzustand& z);
// Runs the folders of a run (the started folder first, then `weitere`) into
// the output; with `dateiengegeben` the global file list is the only list.
void Ordnerdurchlaufen(Katalogzustand& z, const std::vector<FSSpec>& ordnerliste, bool dateiengegeben);

// Parks the pixels of a buffer (depth, palette) in a new cell file of its own
// in the private temporary folder; 0 or the status. `schreibfehler` tells a
// failed write (the file is then removed) from a file that could not be made.
OSErr Zelleparken(Katalogzelle& zelle, GWorldPtr pixel, SInt16 tiefe, const RGBColor* palette, SInt32 zaehler,
                  SInt64& bytes, bool& schreibfehler);

}  // namespace pv::katalog
