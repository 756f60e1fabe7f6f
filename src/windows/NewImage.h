// Making an image record a document: Neuesbild takes a record a producer has
// filled (a reader, the clipboard, an effect, the layout conversion, the
// scanner) and repairs and completes it, names untitled images, links the
// record into the image list sorted by title, computes the opening zoom and
// the window rectangle, creates the window with its handlers and controls,
// converts CMYK and Lab pixels to RGB, turns the image upright, matches its
// colour profile, opens the palettes the settings ask for and attaches XMP
// metadata. In the batch, slideshow and browser modes (1, 2, 4) the record is
// prepared the same way but gets no window, and its caller keeps it.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "records/LoadOptions.h"

struct Bildrec;

// Reuse of the last scale factors: set by the scale dialog, cleared by every
// Neuesbild; while set, a new image opens at G_lastxfak x G_lastyfak.
extern bool G_uselastscale;
extern double G_lastxfak;
extern double G_lastyfak;

// The opening modes (kOeffnenmodus...): records/LoadOptions.h.

// Messages of string list 400 and alerts used when an image opens.
inline constexpr SInt16 kMeldungbildleer = 61;         // "#" has no pixels
inline constexpr SInt16 kAlerttitelkollision = 502;     // a window of that title is open
inline constexpr SInt16 kAlertnichtquadratisch = 538;   // scale non-square pixels?
// Program strings: the untitled name, the separator before its number, the
// base name of scanned pages.
inline constexpr SInt16 kUnbenanntstring = 36;
inline constexpr SInt16 kUnbenanntnummerstring = 279;
inline constexpr SInt16 kScanstring = 968;

// Makes `image` a document. False only when the image has no pixels (width or
// height below 1) or the user declined a title clash; the record and its
// pixel data are then freed and `image` is nil. With inList the record is
// linked into G_anfbildptr (sorted by title); without it the caller keeps
// the record. fileSize becomes Bilddateigroesse and hasFile Dateivorhanden;
// positionGiven asks for the window's top-left at the global (left, top).
bool Neuesbild(Bildrec*& image, bool inList, SInt32 fileSize, bool hasFile, bool positionGiven, SInt16 left,
               SInt16 top, SInt32 mode, bool askOnTitleClash, bool matchColours);

// Entry point of the scanner acquisition: makes a document (or, with the
// setting "twain scan multipage in single", a new frame of `image` when it
// has the same size and depth) from one scanned page; `image` is the new
// document, or nil after a failure.
void CNeuesBild(GWorldPtr gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 depth,
                SInt32 resolutionX, SInt32 resolutionY, Bildrec*& image);

// The first untitled name not used as the title of a listed image: program
// string n, then string n + string 279 + 2, 3, ...
void Unbenutzenfensternamenholen(Str255& name, SInt16 stringNumber);

// Sets the opening zoom (Zoomfaktorx, Zoomfaktory) by "open display kind".
void Defaultfenstergroesseberechnen(Bildrec* image);

namespace pv::windows::detail {
// Drops an alpha channel whose bytes are all 0 or all 255 (with "open remove
// unused alpha channel" on).
void Alphakanalpruefen(Bildrec* image);
// Frees the pixels and animation frames of a record that did not become a
// document.
void Bilddatenfreigeben(Bildrec* image);
// The opening zoom for a fit factor under "open display kind" 5: the largest
// zoom step not above it, at most 1.0 (the smallest step below the steps).
double Zoomstufeabrunden(double fitFactor);
}  // namespace pv::windows::detail
