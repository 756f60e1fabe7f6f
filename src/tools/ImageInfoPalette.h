// The image-info palette of an image window. Until they are built their
// routines are stand-ins (ContextToolStandIns.cpp, DrawingToolStandIns.cpp,
// EditToolStandIns.cpp, KeyToolStandIns.cpp, NewImageStandIns.cpp,
// PaletteEventStandIns.cpp, SaveToolStandIns.cpp, ToolPaletteStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct ExifInfo;

// Metadata: the EXIF entries as text; the stand-in has none (nil).
Handle Getexiftexthdl(ExifInfo* exif, bool tabbed, bool padded);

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

// Replaces the selection of the information palette's text field with the
// UTF-16 text; returns the status of the replacement. Without the styled-text
// engine the field cannot take text: the stand-in answers unimpErr.
OSStatus Bildinfotextersetzen(Bildrec* bild, const UniChar* text, UInt32 units);

// Copies a comment being edited in the info palette into the image.
void Datenauslesen(Bildrec* bild);

// Resizing the detail, information and film palettes (global point).
void Bildinfofenstergroesseaendern(Bildrec* bild, Point where);

void Bildinfotoggeln(Bildrec* bild);
