// The text tool's Unicode text box (with "edit unicode input"): a styled
// text object over the text field's window rectangle that takes the typing
// (any Unicode text) until it is committed into a text layer or into the
// pixels, or abandoned.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Creates the box over `rect` (window coordinates) with the initial text
// (`unicodetext` when given, else the Mac Roman `text`); a box that still
// exists is committed first. Nothing without "edit unicode input".
void Bildaddtext(Bildrec* bild, const Rect& rect, const Str255& text, CFStringRef unicodetext);

// Commits (or with `commit` false abandons) the box's text and deletes the
// box. `unicodetext`, when given, is committed instead of the box's text;
// `mayuselayer` false always draws into the pixels. An empty text changes
// nothing but ends the box.
void Bildremovetext(Bildrec* bild, bool commit, CFStringRef unicodetext, bool mayuselayer);

// Draws the box into the image window when it exists.
void Bilddraweditfield(Bildrec* bild);
