// Stand-ins for the alpha-channel view routines of the image processing
// operations that the change marking calls. Their own issue replaces them
// with the real routines of the same names. Calls are recorded in the shared
// stand-in log (WindowStandIns.h).
#pragma once

struct Bildrec;

// Copies the image's alpha channel into its alpha-channel view window, when
// it has one, and redraws that window. The stand-in records the call.
void Storeforwardchangesinalphachannel(Bildrec* bild);
// Copies the pixels of an alpha-channel view window back into its owner's
// alpha channel and redraws the owner. The stand-in records the call.
void Storebackchangesinalphachannel(Bildrec* ansicht);
