// The GIF reader's own routines beside its entry Gifauspacken (declared with
// the other core readers in LaterCoreReaders.h).
#pragma once

struct Bildrec;

// Replaces every frame's picture of a GIF frame list by the full picture
// composed at that frame (each frame's rectangle as read is kept as its
// restore area; the rectangle becomes the whole image), then shows frame 0
// again. Frames whose full picture cannot be made are dropped from the end.
void Gifframesaufvollbilderweitern(Bildrec* bild);
