// Cropping browser files: each selected image (and, when asked, the files
// of selected folders) is shown full-screen with a frame of a fixed aspect
// ratio that the user places; the result goes into a destination folder as
// JPEG or in the image's own format, JPEG files losslessly on the block
// grid where they allow it. At most 10,000 files are taken in one run; a
// larger selection is cut there with a message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;
struct Browserrec;

void Browsercrop(Browserrec* browser);

// The crop dialog's event filter: the cursor over the frame, dragging its
// corners (the ratio kept) or the frame, a double click in it (item 1), and
// the arrow keys.
Boolean Cropfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
// Draws the preview with the frame: outside it faded, the frame in white
// with corner squares.
void Drawselrect(DialogRef dialog, const Rect& frame);

namespace pv::browserexport {
struct Gewaehlt;

// The initial frame in the displayed rectangle for the ratio a : b (the
// larger side over the smaller), in the displayed image's orientation,
// centred, each side moved in by `schrumpfen` per cent.
Rect Cropanfangsrahmen(const Rect& anzeige, SInt32 a, SInt32 b, SInt32 schrumpfen);

// The frame while a corner is dragged: from the fixed corner `fest` towards
// the pointer, on the pointer's side of it (the start sides `links`/`oben`
// while the pointer is on the corner's own line), width over height
// `seitenverhaeltnis` (the larger pointer distance decides), inside
// `anzeige` (a side that would leave it is cut, the other follows).
Rect Cropeckenrahmen(const Rect& anzeige, Point fest, Point maus, double seitenverhaeltnis, bool links, bool oben);

// The files to crop and their destinations.
struct Cropliste {
    std::vector<std::string> quellen, ziele;
    bool voll = false;  // the selection held more than the limit
};
// Lists the selected files (and, with `unterordner`, those in selected
// folders, their folders made in the destination) up to `grenze` files.
// False when the limit cut the list.
bool Croplisteerstellen(const std::vector<Gewaehlt>& auswahl, const std::string& ziel, bool unterordner,
                        Cropliste& liste, std::size_t grenze);
// The destination folder made in `eltern` (program string 897); when it
// exists: with `unterordner` the name with " (1)" ... " (1000)", otherwise
// the existing one. Empty when none can be made.
std::string Cropneuerordner(const std::string& eltern, bool unterordner);
// The result's path: the destination without extension, "_" and the repeat
// count when above 0, and the extension (".jpg" with `alsjpeg`).
std::string Cropzielname(const std::string& ziel, SInt32 wiederholung, bool alsjpeg);
// Cropzielname, except when the result goes into the folder that holds
// `quelle` (a chosen destination that is the browser's own folder): there
// no file is replaced, neither the source nor any other; the name takes
// the next free repeat count instead.
std::string Cropfreiername(const std::string& quelle, const std::string& ziel, SInt32 wiederholung, bool alsjpeg);
// True for a JPEG file whose data allows lossless cropping.
bool Cropverlustfreimoeglich(const Bildrec* bild, const std::string& quelle);
// Crops the loaded image of `quelle` to the rectangle (image pixels) and
// saves the result by the settings: losslessly for JPEG files when "crop
// jpeg lossless" is on, else in the own format or as JPEG at "edit crop
// percent". True when the result was written.
bool Cropausfuehren(Bildrec* bild, const std::string& quelle, const std::string& ziel, SInt32 x, SInt32 y,
                    SInt32 breite, SInt32 hoehe, SInt32 wiederholung);
}  // namespace pv::browserexport
