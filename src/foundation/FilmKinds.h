// Kinds of multi-frame documents.
#pragma once

struct Bildrec;

// True when the image's frames are handled like GIF frames (frame kinds
// 'GIFf', 'EIDI', 'BioR', '.RM ', 'ILBM', 'FITS', '.MRC').
bool Filmworkslikegif(const Bildrec* bild);
