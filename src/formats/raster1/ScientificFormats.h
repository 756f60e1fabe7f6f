// The writers of the scientific sample formats and the pieces of their
// readers that others use: FITS (save code 76), raw samples (save code 28),
// WBIN (save code 60) and TCL (save code 53). The readers are declared with
// every other reader in Raster1Readers.h.
//
// Every writer creates its file with Dateianlegenundoeffnen (the old file
// stays untouched until the new one is complete, and a failed write leaves
// it as it was) and returns true only when the whole file was written and
// the user did not stop.
#pragma once

#include "bridges/RawScaleDialog.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;
struct Prozentdialogrec;

// ---- FITS
// Reads the header cards from `position` (a block of 36 cards is read only
// while more than 2,880 bytes lie at and after it); on return `position` is
// the start of the data. True when END was seen, BITPIX is 8, +-16, +-32 or
// +-64 and NAXIS1 and NAXIS2 are above 0.
bool Fitskopfauswerten(const UInt8* daten, SInt64& position, Fitskopfrec& kopf, SInt64 laenge);
// Whether the 80-character card holds the key (followed by a blank or "=");
// `wert` gets the first run of characters that are neither blank nor "="
// after it, within the first 79 columns.
bool Fitsschluesselpruefen(const char* schluessel, const UInt8* karte, Str255& wert);
// Appends one 80-character card: the key padded to 8, "= " and the value
// (numbers and logicals ending in column 30, texts from column 11); END and
// the blank card without "= ".
void Fitskartenschreiben(UInt8* puffer, SInt32& position, const char* schluessel, const Str255& wert);
bool Fitseinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                   Prozentdialogrec* prozent);

// ---- Raw samples
// The preview of the raw import dialog (its user item 22).
void Rawvorschauzeichnen(DialogRef dialog, DialogItemIndex item);
bool Raweinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// Writes the rows of one pixel buffer (locked) as the raw save settings say.
bool Rawzeilenschreiben(const UInt8* basis, SInt32 zeilenbytes, SInt32 dateizeile, SInt32 tiefe, SInt32 zeilen,
                        UInt8* zeilenpuffer, SInt16 datei, bool& abgebrochen, bool prozentzeigen, SInt32 modus,
                        Prozentdialogrec* prozent);

// ---- WBIN and TCL
bool Wbineinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus, Prozentdialogrec* prozent);
bool Tcleinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
