// The review bar across the top of an image window: seven adjustment
// sliders previewed on the image (neutral values 100, 0, 100, 100, 100, 100,
// 100), buttons to apply, reset and recall them, the preview switch, the
// previous and next arrows that walk through the folder's images in the same
// window, eight colour-label squares, delete, save-and-next and options. It
// serves culling a folder of photographs: adjust, label, save or trash, go
// on.
//
// The bar's controls are told apart by their control reference: the
// sliders 1000 to 1006 (Korrekturwerte index = reference - 1000) and the
// buttons below.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

inline constexpr SInt32 kLeisteregler = 1000;     // sliders 1000 to 1006
inline constexpr SInt32 kLeisteanwenden = 1100;   // apply
inline constexpr SInt32 kLeistevorschau = 1101;   // preview checkbox
inline constexpr SInt32 kLeistezurueck = 1102;    // reset
inline constexpr SInt32 kLeistesichern = 1103;    // save and next
inline constexpr SInt32 kLeisteoptionen = 1104;   // options
inline constexpr SInt32 kLeisteabrufen = 1105;    // recall the remembered values
inline constexpr SInt32 kLeisteloeschen = 1106;   // move the file to the Trash

// True when all seven adjustments are neutral.
bool Nooperatorchange(const Bildrec* bild);
// The sliders and the seven values back to neutral.
void Operatorzuruecksetzen(Bildrec* bild);
// The previous (-1) or next (+1) image of the folder in the same window,
// saving first when the settings or the user ask for it. A Cancel in the save
// question stays on the image and saves nothing.
void Operatornextprev(Bildrec* bild, SInt32 richtung);
// Saves the reviewed image as the options say and moves on when it was
// saved. An existing file is only ever replaced by a complete new one; with
// the backup option the original is copied into the backup folder first and
// removed from its folder only after the new file is written.
void Operatorsichern(Bildrec* bild, SInt32 richtung);
// The options dialog of the bar.
void Operatoroptionen(Bildrec* bild);
// A mouse-down in the bar (where.v below the bar's height).
void Werkzeugleisteklick(Bildrec* bild, Point where, const EventRecord& event);
