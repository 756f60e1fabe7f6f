// The Unsharp Mask (DLOG 226) and Local Contrast (DLOG 4028) dialogs: the
// radius, amount (and threshold) as sliders and texts, the before and after
// previews of effects/SliderPreview.h, and on OK the operation over the
// image (or its floating selection) with an undo level. Every change of a
// value is kept in the settings at once.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kUnscharfdialogid = 226;
inline constexpr SInt16 kUnscharfdialogposslot = 99;
inline constexpr SInt16 kLokalkontrastdialogid = 4028;
inline constexpr SInt16 kLokalkontrastdialogposslot = 195;
inline constexpr SInt16 kUndotextunscharf = 40;
inline constexpr SInt16 kUndotextlokalkontrast = 77;

void Unsharpmask(Bildrec* bild);
void Enhancelocalcontrast(Bildrec* bild);
