// The parameter dialogs of the batch functions (BatchParameterDialogs.cpp):
// each loads its items from the main settings record, and stores them back
// only when its accepting item ends it (item 1; item 2 of the TIFF offset
// dialog). True when the dialog was accepted.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Mfrec;

bool Picsparameter();                 // dialog 180
// Dialog 177, the movie export settings; the compression button is enabled
// only with `kompression`.
bool Movieparameter(bool kompression);
bool Concatparameter();               // dialog 196
bool Removemetadataparameter(Mfrec* mf);  // dialog 456; "metadata verify iptc" is always 0 afterwards
bool Mergeparameter();                // dialog 458
bool Lineendingsparameter();          // dialog 459
bool Changecreatorparameter();        // dialog 467
bool Tiffoffsetoptionen();            // dialog 490
bool Losslesscroppingparameter();     // dialog 4033
bool Iptcparameter();                 // dialog 445
bool Iptcexportparameter();           // dialog 4016
bool Multiscaleparameter();           // dialog 4055; an algorithm of 0 becomes 2 first

// A colour item of a dialog: a black frame filled, one pixel inside, with
// the colour.
void Farbfeldzeichnen(DialogRef dialog, DialogItemIndex item, const RGBColor& farbe);

// Refill a popup with the IPTC templates ('8BFI' files of the "IPTC" support
// folder) or the rename patterns ('renx' files of the "Rename" folder; the
// last three entries stay unless `allesleeren`), in the reverse of the
// folder's order; the entry named `gewaehlt` (case-insensitive) is chosen.
void Rebuildiptcliste(const Str255& gewaehlt, DialogRef dialog, SInt16 popupitem);
void Rebuildliste(const Str255& gewaehlt, DialogRef dialog, SInt16 popupitem, bool allesleeren);
