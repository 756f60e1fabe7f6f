// The load and save format codes: the mapping between save codes and Mac
// file types, the popup-position tables of the save-format popup and the
// extension rule of converted files.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "prefs/SaveFormatPopup.h"  // the popup-position tables
#include "prefs/SettingsRecords.h"

struct Bildrec;

// Endungenrec and the popup-position tables G_savefiltertransferarr and
// G_savefilterendungarr: prefs/SaveFormatPopup.h.

// The save code that writes a Mac file type; false (code unchanged) for a
// type that has none.
bool Formatholen(OSType dateityp, SInt16& code);
// Popup position of a code (the highest matching position; the code itself
// when it is not listed), and the code at a position.
SInt16 Speicherindexsortiertermitteln(SInt16 code);
SInt16 Speicherindexnumeriertermitteln(SInt16 position);
SInt16 Speicherindexnumeriertohneplug(SInt16 position);
// A switched-off code becomes the lowest switched-on one (unchanged when
// none is on).
void Checkformat(SInt16& code);
void Ladeconst_init();
// Sets the file type written for a code (unchanged for codes without one);
// false only for a palette file (27) of an image deeper than 8 bits.
bool Speicherformatsetzen(Bildrec* bild, SInt16 code, OSType& dateityp);
bool Speicherformatinaktbildsetzen(Bildrec* bild, SInt16 position);
// Replaces a file name's extension by that of the save format at a popup
// position.
void Endungfuerformataendern(Str255& name, SInt16 position);
