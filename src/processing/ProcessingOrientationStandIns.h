// Stand-ins for the quarter turn and the two mirrors of the image processing
// operations, as far as turning a freshly opened photograph upright needs
// them. They turn and mirror the whole image: its pixel buffer at any depth
// and its alpha channel, with size and resolution. What they cannot do yet
// (layers, animation frames, a selection, undo levels, resizing the window)
// makes them refuse: the turn returns false and a mirror leaves the image
// alone. Every call is recorded (pv::standins::RecordCall).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Turns the image by 90 degrees counter-clockwise: a W x H image becomes
// H x W with new(y, W - 1 - x) = old(x, y). True when done.
bool Drehenum90grad(Bildrec* bild, bool vergroessernfragen, bool geaendertmarkieren, SInt32 stapelmodus,
                    bool fensteranpassen);
// Mirrors the image top to bottom.
void Spiegelnanderxachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen);
// Mirrors the image left to right.
void Spiegelnanderyachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen);
