// The core raster readers beyond BMP and its relatives: PNG, GIF, TGA, Psion,
// Symbian, the fax family, Photo CD, Photoshop, Scitex CT and IRIS, the
// SketchUp preview and the QuickTime import and movie opening.
//
// Every reader follows the reader contract of the open routine: it fills the
// image record it is given and returns true when the record holds a complete
// image; it returns false when the data is not of its format (no message), or
// after it reported a failure in the given open mode. The buffer is the whole
// file followed by 8,192 zero bytes; readers given the buffer variable may
// replace or free it. Until a format's reader is written, its routine here
// records the call and returns false, so that recognition by content goes on
// (all of them are written now).
#pragma once

#include "records/LoadOptions.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Photoshop image resources; load code 10; content trial position 203
Boolean _8bimauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen);

// Photoshop; load code 11; content trial position 33
Boolean _8bpsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, OSType dateityp, SInt32 modus,
                       Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen, Ladeoptionen* optionen);

// C4 fax; load code 169; content trial position 53
Boolean C4_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite);

// Group 3 fax; load code 97; content trial position 9
Boolean Fax3_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool nurendung, SInt32 modus,
                       Prozentdialogrec* prozent);

// FaxExpress; load code 148; content trial position 137
Boolean Faxexpressauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                            Prozentdialogrec* prozent, Seitenanforderung* seite);

// STF fax; load code 105; content trial position 136
Boolean Faxstf_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, SInt32 modus,
                         Prozentdialogrec* prozent, Seitenanforderung* seite);

// GIF, Compressed GIF; load codes 13, 131; content trial position 8
Boolean Gifauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe);

// IRIS; load code 176; content trial position 140
Boolean Irisauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen);

// the QuickTime graphics importer (a nil buffer: it reads the file itself); as a trial only when the settings allow
// it; QuickTime image, FlashPix, BMP variants; load codes 108, 116, 137; content trial position 153
Boolean Mitquicktimeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, OSType dateityp, bool probe,
                              SInt32 modus, Prozentdialogrec* prozent);

// PNG; load code 72; content trial position 3
Boolean Pngauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// Psion PIC; load code 74; content trial position 174
Boolean Psionauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);

// Scitex CT; load code 52; content trial position 139
Boolean Scitexauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                        bool& abgebrochen);

// SFF fax; load code 165; content trial position 99
Boolean Sff_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      Seitenanforderung* seite);

// SketchUp preview; content trial position 34
Boolean Skpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// Symbian MBM; load code 99; content trial position 39
Boolean Symbionos_mbm_auspacken(Bildrec* bild, const Str255& dateiname, Ptr puffer, SInt32 laenge, SInt32 modus,
                                Prozentdialogrec* prozent, Seitenanforderung* seite);

// TGA; load code 20; content trial position 51
Boolean Tgaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str63& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent);

// WinFax; load code 194; content trial position 7
Boolean Winfaxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                        Prozentdialogrec* prozent, Seitenanforderung* seite);

// Photo CD images, read through the Photo CD access kit with its resolution
// and crop dialog; makes the document itself. True when the window was made;
// `abgebrochen` is set when the user cancelled.
Boolean Pcdauspacken(Bildrec*& bild, SInt32 laenge, const FSSpec& datei, SInt32 modus, bool fenster, bool vorschau,
                     bool& abgebrochen, Ladeoptionen* optionen);
// Opens a movie file as a movie document with its own window.
Boolean Quicktimeladen(Bildrec* bild, const FSSpec& datei, SInt32 modus, SInt32 reserviert, bool fenster,
                       bool& abgebrochen);
