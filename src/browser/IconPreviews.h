// Icon previews and icns images.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Reads icon-family ('icns') data into a 32-bit image with alpha, from its
// largest readable element (IcnsReader.cpp): false, quietly, for data that
// is no family or whose stored length is larger than the data, and for a
// family with no element that can be read. `alpha`: no alpha channel is kept
// when every pixel is opaque (or every one transparent).
Boolean Icnsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha, SInt32 modus);

#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// ---- Icon families drawn (IconDrawing.cpp)

// The side an icon family is drawn at by its largest element: 'ic09' 512,
// 'ic08' 256, 'it32' 128, 'ih32' 48, anything else 32; 0 for data that is
// no family.
SInt32 Icnsseite(const void* daten, std::size_t laenge);
// Draws an icon family. `fenster`: into the rectangle of the current port
// (transparent parts leave the port as it was). Without: renders it into a
// new 32-bit offscreen of Icnsseite's side (white where transparent, the
// opacity in byte 0) returned in `offscreen`, which the caller disposes.
// `fertig` false when the data is no family that can be drawn.
void Icnsausgeben(const void* daten, std::size_t laenge, const Rect& rechteck, bool& fertig, GWorldPtr& offscreen,
                  bool fenster, bool& alphagerendert);
// The file's own icon: on this system the icon theme's icon of its MIME
// type (shared-mime-info, Adwaita), a folder's folder icon. True when drawn.
bool Schreibtischiconausgeben(const Str255& name, SInt16 volume, SInt32 ordner, const Rect& rechteck, WindowRef fenster);
// Classic 32 x 32 icons: 8-bit (1,024 bytes) and 4-bit (512 bytes) in the
// standard colour tables with an optional 128-byte 1-bit mask, and the
// 1-bit icon with its mask (256 bytes), drawn into the rectangle of the
// window's port (nil: the current port).
void Icon8bitausgeben(const UInt8* icon, const UInt8* maske, WindowRef fenster, const Rect& rechteck);
void Icon4bitausgeben(const UInt8* icon, const UInt8* maske, WindowRef fenster, const Rect& rechteck);
void Icon1bitausgeben(const UInt8* iconmitmaske, WindowRef fenster, const Rect& rechteck);

// ---- Entry icons (IconDrawing.cpp): 32 x 32 icons shrunk to fit and
// centred in the rectangle; the current resource file is the same after.

// The icon family resource `id` (a negative id other than -16455 from the
// system: on this system the theme's folder, application, disk and movie
// icons stand for -3999, -3996, -3995 and 1200). The plot's status.
OSErr Browsericonausgeben(SInt16 id, const Rect& rechteck, bool ausgewaehlt);
// A folder's custom icon (its "Icon\r" file's stored preview), else the
// generic folder icon.
void Browserordnericonausgeben(Browserrec* browser, SInt16 volume, SInt32 ordner, const Rect& rechteck);
// An application's own icon, else the generic application icon.
void Browserprogrammiconausgeben(Browserrec* browser, const Str255& name, SInt16 volume, SInt32 ordner,
                                 const Rect& rechteck);
