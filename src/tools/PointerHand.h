// The pointer tool (drags the current layer of a layered image) and the hand
// tool (drags the visible part of the image inside its window).
#pragma once

struct Bildrec;

// Pointer-tool mouse-down: nothing on an image of one layer.
void Werkzeugpointer(Bildrec* bild);
// Hand-tool mouse-down: the image follows the mouse until the button is
// released, never further than its edges.
void Werkzeugpanning(Bildrec* bild);
