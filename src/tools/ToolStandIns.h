// Stand-ins for routines of the image window's tools and palettes that the
// shell calls before the tools exist. The tools' own issue replaces them.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"

struct Bildrec;

// Places of the image window's click handler whose routines come with the
// tools and the animation palette. They are no routines of their own: the
// work that builds those replaces each call with the designed steps (the
// current tool's routine by its code; the film buttons' frame steps and play)
// and removes them.
//
// A click in the image area for a tool other than the hand and the zoom;
// recorded only (routine "Werkzeugklick", the tool code as its number).
void Werkzeugklick(Bildrec* bild, Point where, const EventRecord& event);
// A released click on one of the image window's film buttons (play, previous
// and next frame); recorded only (routine "Filmknopf").
void Filmknopfklick(Bildrec* bild, ControlRef button);

// True when every adjustment of the image's review bar is neutral; there is
// no review bar yet, so always true.
bool Nooperatorchange(const Bildrec* bild);
// Ends a special click mode of the image (clears the mode; nothing is drawn
// for it yet).
void Sonderfunktionaus(Bildrec* bild);
