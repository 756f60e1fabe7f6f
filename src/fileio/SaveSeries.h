// The series of one save: an output cut into tiles named by a pattern, a
// multi-page document written as one numbered file per page, a movie written
// as one numbered file per exported frame, and the small grey GIF companion
// ("<base>_low.gif") written beside each file for web pages
// (Lowsrcspeichern, declared with the save routine in fileio/Save.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Speicherauftrag;

// ---- Tiles

struct Kachelgeometrie {
    SInt32 breite = 0;  // tile width and height
    SInt32 hoehe = 0;
    SInt32 quer = 0;    // tiles across and down
    SInt32 hoch = 0;
};

// The tiles of a w x h source. `nachanzahl` (the setting "save split kind"
// non-zero): `lang` tiles along the long side and `kurz` along the short one
// (a count below 1 counts as 1); otherwise tiles of at most
// `kachelbreite` x `kachelhoehe` pixels.
Kachelgeometrie Kachelgeometrieberechnen(SInt32 w, SInt32 h, bool nachanzahl, SInt32 lang, SInt32 kurz,
                                         SInt32 kachelbreite, SInt32 kachelhoehe);

// The name of tile `nummer` (from 1) at `spalte`, `zeile` (from 1): the
// pattern's first runs of 'c', 'r' and '#' become the numbers (to the run's
// width), its first run of 'x' the extension and of 'n' the base name; cut
// to 63 bytes.
Str63 Kachelname(const Str255& muster, SInt32 spalte, SInt32 zeile, SInt32 nummer, const Str255& basis,
                 const Str255& endung);
// The same on names as they are on disk (UTF-8, any script): base and
// extension go in whole; cut to 255 bytes at a character's end.
std::string Kachelname(const Str255& muster, SInt32 spalte, SInt32 zeile, SInt32 nummer, std::string_view basis,
                       std::string_view endung);

// The tile-name pattern of the settings ("n-cc-rr.x" when none is set).
Str255 Kachelmuster();

// Cuts the working pixels `quelle` (w x h) into tiles and writes each with
// the dispatch's single write, named from the target; stops at the first
// failed tile (the tiles written before it stay). True when every tile was
// written. When the tile buffer cannot be made nothing is written, the
// failure is reported through the report mode and the save fails.
bool Kachelnschreiben(Speicherauftrag& auftrag, GWorldPtr quelle, SInt32 w, SInt32 h);

// ---- Page and frame series

// The file name of output `nummer` (from 1) of a series over the target
// name "<base>.<ext>": "<base>.<nnnnn>.<ext>", the base cut to 24 minus the
// extension's length so that the name stays within 31 bytes. Without an
// extension: "<base>.<nnnnn>".
Str63 Seriendateiname(const Str63& zielname, SInt32 nummer);
// The same on a name as it is on disk (UTF-8); the cut counts characters.
std::string Seriendateiname(std::string_view zielname, SInt32 nummer);

// The pixels of the page shown before a page series moved the window to
// other pages; made once per save when the image was changed, so that its
// edits are written and come back afterwards.
struct Seitensicherung {
    GWorldPtr gworld = nullptr;
    CTabHandle farbtabelle = nullptr;
    RGBColor palette[256]{};
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    SInt32 tiefe = 0;
    SInt32 index = -1;
};
// Shows page `seite` of the image for writing: the backed-up page comes back
// from its copy, any other page is loaded from the file. False when the
// page could not be shown (the series then ends).
bool Seiteanzeigen(Bildrec* bild, SInt32 seite, Seitensicherung& sicherung);
void Seitensicherungfreigeben(Seitensicherung& sicherung);

// Frames of a movie series: kind 1 one frame every `intervall` ms of a movie
// of `dauer` units at `zeitskala` units per second; kind 2 every one of the
// `videobilder` frames. 0 for any other kind or a movie without duration.
SInt32 Filmserienanzahl(SInt32 art, SInt32 dauer, SInt32 zeitskala, SInt32 intervall, SInt32 videobilder);
// The movie time of output `i` (from 0) of a kind 1 series.
SInt32 Filmserienzeit(SInt32 i, SInt32 zeitskala, SInt32 intervall);

// ---- The low-resolution companion

// "<base>_low.gif" for a target name; the base is cut to 23 bytes when the
// whole name would reach 32 bytes.
Str63 Lowsrcname(const Str63& zielname);
// The same on a name as it is on disk (UTF-8); the cut counts characters.
std::string Lowsrcname(std::string_view zielname);

// ---- Names of the files of a series

// The base and the extension of a name as on disk (UTF-8): the extension is
// the text after the last dot when it holds only ASCII letters and digits;
// otherwise the extension is empty and the base is the whole name.
void Namensendungabtrennen(std::string_view name, std::string& basis, std::string& endung);

// The name of the file an FSSpec names, as it is on disk (UTF-8): the
// whole name of an item that has a stand-in name.
std::string Dateinameholen(const FSSpec& datei);
// The FSSpec of the file `name` (as on disk, UTF-8) in the folder of
// `nachbar`: under that name when it fits an FSSpec, else under the
// stand-in name by which the file is made with its whole name.
FSSpec Nachbarspec(const FSSpec& nachbar, const std::string& name);
