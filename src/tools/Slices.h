// Slices of an image and slice files. The slice tool makes, moves and sizes
// slices with the mouse, the arrow keys move the current one, and the
// contextual menu saves and loads slice files, cuts the image into a grid of
// slices, copies the slices as an HTML image map and removes them all.
// Slices never overlap when they are made or changed with the mouse, the
// arrow keys or a slice file; an image holds at most kSlicemaxanzahl.
//
// Slice file (type 'SLIC', creator '8BIM'; integers little-endian): the
// 12-byte header "SLICES REV.2" (or "SLICES REV.1", read only), the count
// (signed 32-bit), then per slice top, left, bottom, right (signed 16-bit)
// and, in REV.2 only, the link and the name as 256-byte buffers of a length
// byte and the characters (REV.1 records carry 8 ignored bytes instead).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

// The slice under the window-local point and the part hit: the 7 x 7
// handles top-left 0, bottom-left 1, top-right 2, bottom-right 3,
// top-middle 7, bottom-middle 8, left-middle 5, right-middle 6, else the
// inside 4. Unless nichtwaehlen, the slice found becomes the current one.
bool Klickinvorhandenenslice(Bildrec* bild, Point lokal, SInt16& teil, SInt32& index, bool nichtwaehlen);

// Slice files (the put / get file dialogs), the slice grid (dialog 422),
// removing all slices (alert 2003) and the slices as an HTML image map on
// the clipboard.
void Savecurrentslices(Bildrec* bild);

void Opencurrentslices(Bildrec* bild);

void Createdslicedimage(Bildrec* bild);

void Deleteallslices(Bildrec* bild);

void Copyslicesasmap(Bildrec* bild);

// Moves the current slice by (dv, dh) image pixels; a slice pushed against
// the image edge shrinks, one that would overlap another stays.
void Moveslice(Bildrec* bild, SInt32 dv, SInt32 dh);

// Reads a slice file into the image's slices (message 119 for a file that
// is no slice file; the status of the file system otherwise).
OSErr Openslicefile(const FSSpec& datei, Bildrec* bild);

// The slice tool's mouse-down: command-click marks the reference point, a
// drag outside the slices makes a new one, a drag on a slice's handle sizes
// it and one inside it moves it.
void Werkzeugsliceaendern(Bildrec* bild, Point where, const EventRecord& event, bool shift, bool command, bool option);

// Kept for the film tool's place in the tool table: does nothing.
void Werkzeugfilmframeaendern();

namespace pv::slices {

inline constexpr std::size_t kSlicedateikopf = 16;       // header and count
inline constexpr std::size_t kSlicesatzrev2 = 520;
inline constexpr std::size_t kSlicesatzrev1 = 16;
inline constexpr std::size_t kSlicemaptextgroesse = 102400;

// The image's slices as a REV.2 slice file.
std::vector<UInt8> Slicedateischreiben(const Bildrec* bild);

// Appends the slices of a slice file's bytes that fit: within the limit of
// slices, starting before the last column and row, cut to the image and
// overlapping no slice the image holds. The number appended, or -1 when the
// header is no slice header. A count larger than the records that follow is
// read as the records there are.
SInt32 Slicedateilesen(Bildrec* bild, const UInt8* daten, std::size_t laenge);

// The HTML image map of the slices (lines end in a carriage return; links
// escaped for HTML); a map longer than kSlicemaptextgroesse ends after the
// last whole AREA line that fits, followed by the closing line.
std::string Slicemaptext(const Bildrec* bild);

// Appends the grid of sw x sh slices (each at least 5) row by row while the
// image has room for slices, without a collision test.
void Slicegitter(Bildrec* bild, SInt32 sw, SInt32 sh);

// True when r overlaps a slice of the image other than `ausser`.
bool Sliceueberlappt(const Bildrec* bild, const Rect& r, SInt32 ausser);

// Appends a slice with the texts (empty: nil); false when the image is full
// or memory is short.
bool Sliceanhaengen(Bildrec* bild, const Rect& r, const std::string& link, const std::string& name);

// The number of slices in use (bounded by the table's size).
SInt32 Slicezahl(const Bildrec* bild);

}  // namespace pv::slices
