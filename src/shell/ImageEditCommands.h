// Cut, Copy, Paste, Clear, Select All and Trim Selection as they act on one
// image window, and the entries through which a Services request hands
// picture data to the window. Each command first decides what it acts on:
// the selection's pixels, the comment field of the image's information
// palette, the text tool's field, or the frame of a movie.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Pastes picture data as a floating selection (at (h, v), image pixels, when
// the at-point flag is set; else centred on the mouse), or text into the
// comment or text-tool field.
void M_aktbildpaste(Bildrec* bild, SInt32 ampunkt, SInt16 h, SInt16 v);
void M_aktbildcopy(Bildrec* bild);
void M_aktbildcut(Bildrec* bild);
void M_aktbildclear(Bildrec* bild);
void M_aktbildselectall(Bildrec* bild);
void M_aktbildtrimselection(Bildrec* bild);

// TIFF data (the allocated size of the block is its length) put into the
// window as a floating rectangle selection at the top left corner. The
// caller keeps the block.
void PasPasteTIFF(Bildrec* bild, Ptr* daten);
// PICT data handed over by a service is ignored.
void PasPastePICT(Bildrec* bild, Ptr* daten);

// Undo text of a paste and of lifting a selection to delete it.
inline constexpr SInt16 kUndotexteinsetzen = 81;
inline constexpr SInt16 kUndotextbearbeiten = 14;
inline constexpr SInt16 kTransparenznotiz = 54;
