// Resource-fork extras after saving (ResourceExtras.cpp): the creator
// string, the custom icon, the preview picture with its preview note, the
// colour table and palette and the slice rectangles, written into the
// file's resource fork (its AppleDouble sidecar "._name") as the save
// settings ask. A file that carries no resources and gets no colour table,
// palette or slices keeps no fork: its icon and preview become the
// desktop's thumbnail of the file instead, so that saving an ordinary image
// leaves no sidecar.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Prozentdialogrec;

// Switches of the preferences dialog that are not stored: add the image's
// colour table ('clut' 128) and palette ('pltt' 128). Off at start.
extern bool G_resourcefarbtabelle;
extern bool G_resourcepalette;
// Set while a command runs that asks for the icon and preview resources
// themselves (the scripting command that creates a file's icon): they go
// into the resource fork even when the file carries no resources.
extern bool G_resourcenausdruecklich;

// Adds the extras the settings select to the file's resource fork. `quelle`
// with the displayed width and height is the picture for the preview and
// the icons; `mitersteller` adds the creator string ("save pnot with
// creator"); `art` is the file type ('EPSF' for the EPS preview numbering);
// `icnsfamilie` an 'icns' family made by the caller, which is taken over
// (nil: one is made). A fork that cannot be opened for lack of memory is
// left as it is (the status is returned); a file without a fork gets one.
// 0 on success.
OSErr Resourceinfosichern(Bildrec* bild, const FSSpec& datei, GWorldPtr quelle, SInt32 breite, SInt32 hoehe,
                          bool mitersteller, OSType art, SInt32 modus, Prozentdialogrec* prozent, Handle icnsfamilie,
                          Speichereinstellungen& einstellungen);
// The same for an image document: its whole pixels, the size corrected for
// non-square pixels.
OSErr Resourceinfomitlocksichern(Bildrec* bild, const FSSpec& datei, bool auswahl, bool mitersteller, OSType art,
                                 SInt32 modus, Prozentdialogrec* prozent, Speichereinstellungen& einstellungen);
// Replaces the file's resource fork by an empty one; the data fork and the
// Finder information stay.
OSErr Umkopierenohneresourcefork(const FSSpec& datei);

// The 'pnot' 0 preview note naming 'PICT' `pictid`, with 'Desc' and 'KeyW'
// entries when the file has 'TEXT' 128 and 'STR#' 128: 34, 54 or 74 bytes.
Handle Vorschaunotizerzeugen(SInt16 pictid, bool mittext, bool mitschluesselwoertern, UInt32 datum);
