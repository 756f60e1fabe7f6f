// Custom icons and the preview image of saved files (CustomIcons.cpp): the
// fitting rule, the preview image every icon and preview picture is made
// from, the classic icon elements and the 'icns' family.
#pragma once

#include <array>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;

// Fits a source size into a box, reducing only (never enlarging), each side
// at least 1 pixel; the result in `breite`, `hoehe` and `rechteck` (0, 0,
// hoehe, breite). However narrow the source, the result fits the box.
void Rechteckbestimmen(SInt32 boxbreite, SInt32 boxhoehe, SInt32& breite, SInt32& hoehe, Rect& rechteck,
                       SInt32 quellbreite, SInt32 quellhoehe);

// Byte positions of the resource-fork extras in the save settings (32-bit
// words): the mode (0 none, 1 add, other values write nothing), the custom
// icon, the document look of icons, the preview picture, its sharpening and
// the preview size ("save preview kind" 1).
inline constexpr SInt32 kSpResourcemodus = 176;
inline constexpr SInt32 kSpEigenesicon = 180;
inline constexpr SInt32 kSpDokumentansicht = 184;
inline constexpr SInt32 kSpVorschaubild = 188;
inline constexpr SInt32 kSpVorschauschaerfen = 192;
inline constexpr SInt32 kSpVorschaugroesse = 196;

// Renders the preview image (a new 32-bit buffer in `vorschau`, of the size
// of `vorschaurechteck`) from `quelle` (width x height pixels), fitted as
// the settings say; `bildrechteck` is the size of the preview picture. With
// `flach` an alpha channel of the image is composited over white first.
// 0 on success; nothing is made on failure.
OSErr Referenzerzeugen(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, Rect& vorschaurechteck,
                       GWorldPtr& vorschau, OSType dateityp, bool flach, const Speichereinstellungen& einstellungen,
                       Rect& bildrechteck);

// One classic icon element.
struct Iconelement {
    OSType typ = 0;
    Handle daten = nullptr;
    SInt32 laenge = 0;
};
inline constexpr int kIconelementanzahl = 15;
using Iconelemente = std::array<Iconelement, kIconelementanzahl>;

// Builds the 15 classic elements (ich#, ich4, ich8, ih32, h8mk, ICN#, icl4,
// icl8, il32, l8mk, ics#, ics4, ics8, is32, s8mk) of the preview, the image
// of `breite` x `hoehe` fitted into each; `alpha` (8 bits, 255 opaque, the
// preview's size) gives the masks when not nil. Stops at the first failure;
// the elements made stay in the table for the caller to free (Iconelementefreigeben).
OSErr Iconelementeerzeugen(Bildrec* bild, Iconelemente& elemente, SInt32 breite, SInt32 hoehe, const Rect& quelle,
                           GWorldPtr vorschau, GWorldPtr alpha, const Speichereinstellungen& einstellungen);
void Iconelementefreigeben(Iconelemente& elemente);

// The 'icns' family of the preview ("save create icns" off: nil): 32 pixels
// always, 48, 128 ("save add icns"), 256 and 512 (the image at least that
// large) as the settings say.
Handle Icnserzeugen(Bildrec* bild, GWorldPtr vorschau, GWorldPtr alpha, SInt32 breite, SInt32 hoehe,
                    const Speichereinstellungen& einstellungen);

// The 8-bit icon mask (255 opaque) of the image's transparency: its alpha
// channel, else its transparent colour (unless "save ignore transpareny for
// icon"), scaled to the preview rectangle. Nil when the image has neither.
GWorldPtr Iconmaskeerzeugen(Bildrec* bild, const Rect& vorschaurechteck);
