// Images written into resource files: pictures (also as clippings and start-up
// screens) and the colour icon ('cicn' 128 in a file of type 'cicn'), the
// icon assembled byte by byte (ResourceWriters.cpp).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Writes the pixel buffer `quelle` (width x height, locked by the caller) as
// colour icon 'cicn' 128, named with the file name, into a new resource file
// of creator 'PXVN' and type 'cicn' (an old target is replaced). The image's
// alpha channel becomes the mask (all opaque without one); depths up to 8
// carry the image's palette. False after an alert with the status and the
// file name.
bool Cicnspeichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus);

namespace pv::resimages {
// The bytes of the colour icon of `quelle` (see Cicnspeichern); paramErr for
// a size the layout cannot hold (sides above 32,767 pixels, rows above
// 32,767 bytes) or a depth other than 1, 2, 4, 8, 16 and 32.
OSErr Cicnbauen(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, std::vector<UInt8>& out);
// Cicnspeichern with the icon named `name` (the name of the file the save
// replaces when it writes a sibling), which the alerts name too.
bool Cicnschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                   const Str255& name, SInt32 modus);
}  // namespace pv::resimages

struct Prozentdialogrec;

// Writes a picture of the image (its selection with `auswahl`) as a 'PICT'
// resource. Without `alsresource` a picture clipping: a new file of type
// 'clpp' and creator 'drag' holding 'PICT' 256. With `alsresource` and
// `ersetzen` the 'PICT' `resid` of the existing target is replaced. Else a
// new resource file ('rsrc', creator "save pict resource creator") or, with
// "save pict resource add resource", the collecting file of that folder
// (created when missing) gets it; the id comes from "save pict resource
// start index" and "save pict resource use index" (0 the image's id to save
// under, 1 the next free id in the collecting file, 2 the digits of the
// source file's name). The resource is named `resname` (the image's name to
// save under when that is empty). Extras go only into a new file. False
// when no picture could be made, or after an alert with the status and the
// file name.
bool Pictresourcespeichern(Bildrec* bild, const FSSpec& ziel, bool auswahl, bool alsresource, bool ersetzen,
                           SInt16 resid, const Str255& resname, SInt32 modus, Prozentdialogrec* prozent);

// Writes a start-up screen (Startuphandleerzeugen) as 'PICT' 0, named with
// the file name, into a new resource file of type 'SCRN' and creator 'PXVN'.
bool Startupscreenspeichern(Bildrec* bild, const FSSpec& ziel, bool auswahl, SInt32 modus, Prozentdialogrec* prozent);

namespace pv::resimages {
// The id a picture resource is saved under without the collecting file:
// the start index, or with use index 2 the digits of `quellname` (a '-' as
// the very first character collected makes it negative) when it has any.
SInt16 Pictresourceid(SInt32 startindex, SInt32 nutzeindex, const Str255& quellname);

// Calls `schreiben` (a writer that picks the image's working pixels itself)
// while the save's own locks on `quelle` and the image's alpha buffer are
// let go, and takes them again afterwards.
bool Ohnesperre(Bildrec* bild, GWorldPtr quelle, bool (*schreiben)(Bildrec*, void*), void* daten);

// The picture resource written back into the image's own file when the save
// writes a sibling (`schreibziel`, which then takes the file's place): the
// file is copied to the sibling first, so only the copy is changed.
bool Pictresourcezurueckschreiben(Bildrec* bild, const FSSpec& ziel, const FSSpec& schreibziel, bool auswahl,
                                  SInt32 modus, Prozentdialogrec* prozent);
// A picture resource saved by the save routine (code 18): into a new file
// at `schreibziel`, or with "save pict resource add resource" into the
// collecting file of the target's folder. Then `ziel` (the save's target)
// becomes the collecting file, and a sibling the save made (`schreibziel`
// other than `ziel`) gets a copy of it, so that putting the sibling in its
// place leaves it as written; a file of the name given is not touched.
bool Pictresourcesichern(Bildrec* bild, FSSpec& ziel, const FSSpec& schreibziel, bool auswahl, const Str255& name,
                         SInt32 modus, Prozentdialogrec* prozent);
// Startupscreenspeichern with the picture named `name` (the name of the
// file the save replaces when it writes a sibling), which the alerts name
// too.
bool Startupscreenschreiben(Bildrec* bild, const FSSpec& ziel, const Str255& name, bool auswahl, SInt32 modus,
                            Prozentdialogrec* prozent);

}  // namespace pv::resimages
