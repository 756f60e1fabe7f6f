// Effect commands of the Image, Colors and Effects menus and small effects.
// Until they are built their routines are stand-ins (CameraLoopStandIns.cpp,
// EffectBatchStandIns.cpp, EffectCommandStandIns.cpp, EffectMenuStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that
// is sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Downloads all images of camera `index`; `confirm` asks first.
void Downloadallimage(SInt32 index, bool confirm);

// Keeps one of the two video fields (0 even, 1 odd) / swaps the fields.
OSErr Halbbild(Bildrec* bild, SInt32 ungeradesfeld, bool batch);

OSErr Reverse(Bildrec* bild, bool batch);

void Vollbild(Bildrec* bild);                   // the image full screen

// Resamples the image to its displayed size (Zoomeinbrennen, effects/
// Resolution.h), with an undo level and redraw when mitundo is not 0.
void Einbruzeln(Bildrec* bild, SInt32 mitundo, SInt32 methode);

void Bildshift(Bildrec* bild, SInt16 richtung);

void Invertcolortable(Bildrec* bild, bool batch);

void Pasteclipboardintoalpha(Bildrec* bild);

void Pasteclipboardintogreen(Bildrec* bild);

void Minimalepalette(Bildrec* bild, SInt32 flag);

void Swapchannels(Bildrec* bild, SInt32 art);

void Optimizeblue(Bildrec* bild);

void Moveintored(Bildrec* bild);

void Simulatecolorblindness(Bildrec* bild, SInt32 art);

void Openbadpixel();                     // open a bad-pixel file

// Scales the image as a user command (undo level, progress, redraw): by the
// factors when nachfaktor is 1 (and both are above 0), else to breite x
// hoehe; an animation handled like GIF frames with its frames as "edit scale
// movie" says, otherwise with the method of "edit scaling algorithm".
void Bildskalieren(Bildrec* bild, double faktorx, double faktory, SInt32 breite, SInt32 hoehe, SInt32 nachfaktor,
                   SInt32 alertkontext);
