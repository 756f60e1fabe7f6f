// The text tool (20): a click opens a text field on the image (or reopens the
// text layer under it), drags move it or pull its corner handles, keys type
// into it, and the commit puts the text into a text layer (32-bit images
// with "edit layer creation active") or into the pixels. With "edit unicode
// input" the typing goes to the Unicode text box (tools/TextBox.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// A key for the text tool's open text box.
void Tasteintextfeld(Bildrec* bild, unsigned char zeichen, SInt16 tastencode);

// Commits the text tool's text into the image and ends the text field.
void Texteinbrennen(Bildrec* bild);

// A click with the text tool at a window point.
void Werkzeugtext(Bildrec* bild, Point where, bool option);

// Opens a field at `punkt` (image pixels) with the default size, or with
// `mitrect` at the rectangle given (image pixels), holding `text`.
void Textfeldanlegen(Bildrec* bild, Point punkt, bool mitrect, SInt32 links, SInt32 oben, SInt32 rechts,
                     SInt32 unten, const Str255& text);
// Opens a field at a click (window point), picking up a text layer under it.
void Textfeldbeginnen(Bildrec* bild, Point punkt);
// A new field rectangle given in window coordinates.
void Textfeldrechtsetzen(Bildrec* bild, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten);
// Draws the field's text into the pixels (with an undo level).
void Texteinzeichnen(Bildrec* bild);
