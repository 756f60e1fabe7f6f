// Stand-ins for the image window's tools and palettes that the mouse-down
// dispatch and the menu dispatch call: the palettes' resizing and showing or hiding, and the text
// tool's settings. The tools' own issue replaces them with the real routines
// of the same names. Each records its call (windows/WindowStandIns.h) and
// changes nothing, except where its comment says otherwise.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "tools/WindowClick.h"  // Klick_ins_fenster

struct Bildrec;

// Resizing the detail, information and film palettes (global point).
void Bildinfofenstergroesseaendern(Bildrec* bild, Point where);
void Filmfenstergroesseaendern(Bildrec* bild, Point where);
// Showing or hiding a palette. No palette is made yet, so showing does
// nothing; hiding an open palette disposes its window and clears its field.
void Layerfenstertoggeln(WindowRef window);
void Filmfenstertoggeln(Bildrec* bild);
void Bildinfotoggeln(Bildrec* bild);
// The text tool's settings dialog, and applying font, size and style to the
// text field on the image.
void Textparameter(Bildrec* bild);
void Textparameteraktualisieren(Bildrec* bild);
