// Stand-ins for the effect operations that the actions of an action list
// call and that are not built yet. Each records its call in the shared
// stand-in log (windows/WindowStandIns.h), leaves the image as it is and
// answers unimpErr, so that the action reports it as not available; the
// effects' own issue replaces each with the real routine of the same name.
// Every routine takes the batch flag of its operation: no undo level, no
// redraw, no dialog.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Resamples the image so that its printed size stays at the new resolution
// (dots per inch) and sets the resolution.
OSErr Umbrennen(Bildrec* bild, double xaufloesung, double yaufloesung, bool batch);
// Reduces the palette to the colours the pixels use.
OSErr Dominimalepalette(Bildrec* bild, bool batch);
// Keeps one of the two video fields (0 even, 1 odd) / swaps the fields.
OSErr Halbbild(Bildrec* bild, SInt32 ungeradesfeld, bool batch);
OSErr Reverse(Bildrec* bild, bool batch);
// Sorts the palette by RGB value.
OSErr Palettesortieren(Bildrec* bild, bool absteigend, bool batch);
// Makes the grey picture of `maske` the image's alpha channel.
OSErr Combinewithalpha(Bildrec* bild, Bildrec* maske, bool batch);
// Automatic levels (`art` the three-way choice of the action).
OSErr Autolevel(Bildrec* bild, SInt32 modus, SInt32 art, bool batch);
// Converts the pixels to the colour profile of the file and embeds it.
OSErr Changecolorprofile(Bildrec* bild, const FSSpec& profil, bool batch);
// Replaces the colour `von` by `nach` within the tolerance.
OSErr Dofarbeersetzen(Bildrec* bild, const RGBColor& von, const RGBColor& nach, SInt32 toleranz, bool batch);
// Reads a bad-pixel file into the table held for Removebadpixels.
OSErr Doopenbadpixelfile(const FSSpec& datei);
// Repairs the pixels of the bad-pixel table held.
OSErr Removebadpixels(Bildrec* bild, bool batch);
// Drop shadow of the given distance in the image's background colour.
OSErr Shadoweffekt(Bildrec* bild, bool mitdialog, SInt32 abstand);
// Sepia toning.
OSErr Dosepia(Bildrec* bild, bool batch);
