// The image-info palette of an image window: seven tabs with the image's
// general facts, its colour profile, the EXIF listing, the outside metadata
// tool's listing, the XMP packet, the editable image comment and a world map
// with the GPS position; and the clipboard copies of the EXIF listing, the
// metadata tool's listing and colours as HTML colour texts.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct ExifInfo;

// The EXIF listing: one line per formatted entry, "name: value" and a
// carriage return; with `tabs` the name is followed by a tab, else padded to
// 44 characters (right-aligned with `rechtsbuendig`). A new handle (empty
// without EXIF), nil when memory is short; the caller disposes it.
Handle Getexiftexthdl(ExifInfo* exif, bool rechtsbuendig, bool tabs);

struct Bildrec;

// The foreground colour / the given colour as an HTML colour text on the clipboard.
void Copycurrentcolorashtml(Bildrec* bild);

void Copyrgbcolorashtml(Bildrec* bild, const RGBColor& farbe);

void Redrawbildinfo(Bildrec* bild, bool ganz);

// The comment field of the image-information palette.
void Kommentarcut(Bildrec* bild);

void Kommentarcopy(Bildrec* bild);

void Kommentarclear(Bildrec* bild);

void Kommentarpaste(Bildrec* bild);

// The EXIF entries / the outside metadata tool's listing as text on the clipboard.
void Copyexiftoscrap(Bildrec* bild);

void Copyexiftooltoscrap(Bildrec* bild);

// Keys for the information palette's comment field and the film palette's
// delay field.
void Tasteininfofenster(Bildrec* bild, const EventRecord& event);

void Bildinfofenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height);

// Replaces the selection of the comment field with the UTF-16 text and
// writes the comment back; eventNotHandledErr when no comment field is open.
OSStatus Bildinfotextersetzen(Bildrec* bild, const UniChar* text, UInt32 units);

// Copies a comment being edited in the info palette into the image.
void Datenauslesen(Bildrec* bild);

// Resizing the detail, information and film palettes (global point).
void Bildinfofenstergroesseaendern(Bildrec* bild, Point where);

void Bildinfotoggeln(Bildrec* bild);

// A mouse-down in the palette (local point): tabs, the unit and profile
// links, the font button and the text field.
void Klickininfofenster(Bildrec* bild, Point where, bool shift, const EventRecord& event);

// Writes the comment back and deletes the text field.
void Removetehdl(Bildrec* bild);
