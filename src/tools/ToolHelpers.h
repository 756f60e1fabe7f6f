// Small helpers of the tools: typing the clipboard's text into the text
// tool's field, storing the current pixels as the current animation frame,
// and drawing the points recorded in point-recording mode.
#pragma once

#include "bridges/PrvLongRect.h"

struct Bildrec;

// Types the clipboard's plain text into the open text field, byte by byte
// as key presses. No text on the clipboard types nothing.
void Texttoolpaste(Bildrec* bild);
// For an image whose frames work like GIF frames: `rect` of the image's
// pixels becomes the current frame's picture (its rectangle, depth and a new
// buffer); the undo levels are discarded and the image is marked changed. A
// buffer that cannot be made is reported and the frame keeps its picture.
void Gifframekopieren(Bildrec* bild, const PrvLongRect& rect);
// Draws each recorded point (Bildrec::Punktaufzeichnung: pairs of 32-bit x
// and y in image pixels) into the image as a dot of the pen width whose
// top-left corner lies half the pen width up and left of the point.
void Drawrecordedpoints(Bildrec* bild);
