// Stand-ins for the routines of other subsystems that the bottom bar of an
// image window calls: the foundation's font setters, the browser's text
// colours, the animation's frame-number display and the drawing of the tool
// panel. Each records its call in the shared stand-in log
// (windows/WindowStandIns.h). The font setters and the browser colours do the
// least that keeps the drawing sound (the interface font Geneva, the system
// font, black on white); the frame number and the tool panel draw nothing.
// The owning subsystems replace them with their real routines of the same
// names.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Foundation: the current port's font becomes the interface font (internal
// font 0) or the system font (internal font 1).
void Genevasetzen();
void Systemfontsetzen();
// Browser services: pen and background colours for browser text.
void Browserhintergrundundtextfarbesetzen();
// Animation: draws the current frame number into its field of the bottom bar.
void Bildnummerausgeben(Bildrec* bild, bool aktiv);
// Tool panel: draws the panel across the top of the window.
void Werkzeugleistezeichnen(Bildrec* bild);
