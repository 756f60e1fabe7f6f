// The readers of the vector, metafile and PostScript formats and of the
// formats converted through outside programs.
//
// Every reader follows the reader contract of the open routine: it fills the
// image record it is given and returns true when the record holds a complete
// image; it returns false when the data is not of its format (no message), or
// after it reported a failure in the given open mode. The buffer is the whole
// file followed by 8,192 zero bytes; readers given the buffer variable may
// replace or free it. Until a format's reader is written, its routine here
// records the call and returns false, so that recognition by content goes on.
#pragma once

#include "records/LoadOptions.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// RISC OS Draw; content trial position 155
Boolean Acorndrawauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// CGM metafile; load code 30; content trial position 120
Boolean Cgmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                     Prozentdialogrec* prozent);

// Calamus CVG; load code 70; content trial position 107
Boolean Cvgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// DjVu; content trial position 47
Boolean Djvuauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool vorschau, bool& abgebrochen, Seitenanforderung* seite);

// EPS and PostScript; load code 82; content trial position 118. The page
// request chooses the page of a document of several pages.
Boolean Epsfauspacken(Bildrec* bild, Ptr puffer, SInt32& laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen, Seitenanforderung* seite = nullptr);

// FIG; load code 188; content trial position 40
Boolean Figauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// GEM metafile; load code 42; content trial position 106
Boolean Gemauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// HP-GL; load code 46; content trial position 206
Boolean Hpglauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, const Str255& dateiname, bool probe,
                      Prozentdialogrec* prozent, Seitenanforderung* seite);

// Lotus PIC; load code 55; content trial position 156
Boolean Lotuspicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// MrSID (reads the file itself); content trial position 6
Boolean Mrsidauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen);

// NASA metafile; load code 113; content trial position 87
Boolean Nasametafileauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, bool probe, SInt32 modus,
                              Prozentdialogrec* prozent, bool vorschau, bool& abgebrochen);

// PBB and PBA picture books; content trial position 2
Boolean Pbb_pba_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                          Prozentdialogrec* prozent, bool vorschau, Seitenanforderung* seite);

// PostScript print files; content trial position 119
Boolean Prnauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen);

// SVG; load code 193; content trial position 48
Boolean Svgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// Windows metafile; load code 51; content trial position 37
Boolean Wmfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, bool& abgebrochen);

// WordPerfect graphics; load code 26; content trial position 108
Boolean Wpgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str63& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);

// GIMP XCF; load code 190; content trial position 46
Boolean Xcfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen);
