// Stand-ins for the palette and tool routines that the window event, wheel
// and text handlers call: sizing of the detail, information and film
// palettes, scrolling the image by a step, the paint tool's size, committing
// the text tool's text and typing into the information palette's text
// field. The tool palettes' own issue replaces each with the real routine of
// the same name. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h); `number` carries the first numeric argument and
// `text` the second in decimal.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void Bildinfofenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height);
void Filmfenstergroessesetzen(Bildrec* bild, SInt32 width, SInt32 height);
// Commits the text tool's text into the image and ends the text field.
void Texteinbrennen(Bildrec* bild);
// Replaces the selection of the information palette's text field with the
// UTF-16 text; returns the status of the replacement. Without the styled-text
// engine the field cannot take text: the stand-in answers unimpErr.
OSStatus Bildinfotextersetzen(Bildrec* bild, const UniChar* text, UInt32 units);
