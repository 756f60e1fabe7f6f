// The edge-and-frame effect: a grey-level frame picture (a JPEG file in one
// of the two "Edges and Frames" folders, the application's and the user's
// support folder) becomes the image's alpha channel: white keeps the image,
// black makes it transparent, grey partly so. DLOG 4021 lists the frames
// with thumbnails, shows the result on a reduced copy, lets the frame be
// moved and resized (proportions kept) over the image, and can fill the
// transparent parts with white ("edit fill invisible white").
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

inline constexpr SInt16 kRahmendialogid = 4021;
inline constexpr SInt16 kRahmendialogposslot = 187;
inline constexpr SInt16 kUndotextrahmen = 74;
inline constexpr SInt16 kKeinerahmen = 1199;  // program string: no frame pictures found

void Edgeandframefilter(Bildrec* bild);

namespace pv::effects {

// A picture file opened silently into a record without window, as a 32-bit
// buffer of at most `seite` pixels a side when `seite` is not 0; nil when it
// cannot be read. The caller disposes it.
// `kontext` is the open mode of the load (1: as a batch; 4: as a browser
// preview, whose readers' errors are logged or dropped).
GWorldPtr Bildladen32(const FSSpec& datei, SInt32 seite, SInt32 kontext = 1);

struct Rahmendatei {
    FSSpec datei{};
    Str255 name;  // shown: without one leading blank
};
// The JPEG files ("jpg" or "jpeg" in any case) of the folders (their own
// FSSpecs), in one list sorted by shown name without regard to case
// or diacritics; equal names all appear.
std::vector<Rahmendatei> Rahmenliste(const std::vector<FSSpec>& ordner);

// The frame written into the image: `rahmen` (32 bits, the frame picture
// with every byte complemented: black keeps the image) scaled into the
// rectangle `platz` of the image, transparent everywhere else; with
// `weissfuellen` every pixel not fully opaque is blended onto white. The
// image becomes 32 bits deep with an 8-bit channel. memFullErr (nothing
// changed) when a buffer cannot be made.
OSErr Rahmenanwenden(Bildrec* bild, GWorldPtr rahmen, const Rect& platz, bool weissfuellen);

// Resizing by a corner handle: the fixed corner (ax, ay), the slope of the
// frame (width / height), the mouse (x, y) and the bounds the frame stays in;
// the moving corner returned keeps the slope.
Point Eckeziehen(Point fest, double steigung, Point maus, const Rect& grenzen);

}  // namespace pv::effects
