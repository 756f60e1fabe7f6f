// The fringe effect: the border of the image (or of the selected area) fades
// out over a band of "edit ausfransen pixel" pixels (5 to 300) with rounded
// corners, written into the alpha channel; with "edit ausfransen kind" 1 the
// fade is then blended into the background colour and the channel removed.
// Interactive through DLOG 4025, or as batch action 59 without a dialog.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

inline constexpr SInt16 kAusfransendialogid = 4025;
inline constexpr SInt16 kAusfransendialogposslot = 192;
inline constexpr SInt16 kUndotextausfransen = 75;

// batch false: the dialog, an undo level and a redraw; the last three
// arguments are ignored. batch true: `art` and `breite` are stored into the
// settings and `farbe` becomes the image's background colour first. noErr,
// also after Cancel; memFullErr when the channel cannot be made (the image
// then keeps its pixels).
OSErr Ausfransenfilter(Bildrec* bild, bool batch, SInt32 art, SInt32 breite, const RGBColor& farbe);
