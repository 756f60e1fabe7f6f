// The alpha channel of an image: its representation and every operation that
// creates, converts, edits or removes it.
//
// An image's channel is a separate pixel buffer of the image's size
// (Alphagworld with its colour table Alphafarbtabelle, built from
// Alphapalette):
// - 8 bits (the form for 32-bit images): one byte per pixel holding the
//   transparency, 0 fully opaque, 255 fully transparent (255 minus the
//   opacity); its palette is the ascending grey ramp, so opaque shows black.
// - 1 bit (the form for images of 1 to 16 bits): a set bit is an opaque
//   pixel, a clear bit a transparent one (most significant bit leftmost); the
//   standard 1-bit colour table (0 white, 1 black), so opaque shows black.
// Byte 0 of a 32-bit pixel carries the opacity itself (255 opaque), which is
// how readers, writers and effects hand a channel over: the exchange inverts
// every byte.
//
// Commands with an interactive flag (or its inverse, a batch flag) save an
// undo level and redraw only in interactive use. Operations that need a
// 32-bit image or a channel of a given depth return without any change when
// the condition is not met. Buffer failures are reported through
// Systemalrtausfuehren with the caller's alert kind.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// Undo texts of the alpha commands (items of the undo texts' string list);
// every alpha level saves the pixels with the channel (content flags 2).
inline constexpr SInt16 kUndotextinvertieren = 17;
inline constexpr SInt16 kUndotextflatten = 42;
inline constexpr SInt16 kUndotextalphaentfernt = 66;
inline constexpr SInt16 kUndotextalphahinzu = 67;
inline constexpr SInt16 kUndotextpremultipliziert = 86;
inline constexpr SInt32 kUndoinhaltalpha = 2;

// ---- Exchange with 32-bit buffers

// Builds an 8-bit channel from byte 0 of a 32-bit source: channel = 255 minus
// byte 0. Nothing when the source is not 32 bits deep. With `pruefen` nothing
// at all happens (the old channel stays) when byte 0 is 0 in every pixel or
// 255 in every pixel. The old channel is freed and `palette` (256 entries)
// becomes the ascending grey ramp.
void Alphakanalausbyte0(GWorldPtr quelle, GWorldPtr& alpha, CTabHandle& alphatabelle, RGBColor* palette,
                        SInt32 meldeart, bool pruefen);
// Writes a channel into byte 0 of a 32-bit buffer: 255 minus the byte of an
// 8-bit channel, or 255 minus the red byte of a 32-bit channel buffer. Other
// depths write nothing (with a diagnostic line when verbose console output
// is on); a nil channel does nothing.
void Alphakanalinbyte0(GWorldPtr alpha, GWorldPtr ziel);
// A new 8-bit channel buffer (contents not cleared) with the grey ramp in
// `palette`; false, reported with alert kind 0, when it cannot be made.
bool Alphagworld32biterzeugen(GWorldPtr& alpha, CTabHandle& alphatabelle, RGBColor* palette, SInt32 breite,
                              SInt32 hoehe);
// Depth of the image's channel, 0 without one.
SInt32 Returnalphabits(const Bildrec* bild);

// ---- Commands on an image

// Removes the channel (undo text 66) or adds a fully opaque one (undo text
// 67): 8 bits for 32-bit images, 1 bit for the others.
void Alphakanalweghinzu(Bildrec* bild);
// Removes the channel without undo level or redraw (closing its alpha window
// first); nothing without one.
void Alphakanalentfernen(Bildrec* bild);
// Turns the transparent colour (32 and 16 bits) or index (indexed depths)
// into a channel: transparent pixels become fully transparent.
void Alphakanalaustransparenz(Bildrec* bild, bool neuzeichnen);
// Blends the image over its background colour through the channel and frees
// the channel (a transparent colour is made a channel first).
void Flattenalphakanal(Bildrec* bild, bool interaktiv);
// Straight and premultiplied colour of a 32-bit image with an 8-bit channel.
void Premultipliedtononpremultiplied(Bildrec* bild, bool interaktiv);
void Nonpremultipliedtopremultiplied(Bildrec* bild, bool interaktiv);
// Complements the working channel (the selection's when there is one).
void Invertalphachannel(Bildrec* bild, bool batch);
// Copies the channel's grey picture onto the image and removes the channel.
void Alphakanalalsbild(Bildrec* bild, bool neuzeichnen);

// Edges of the image that a clipping path touches, and the extent of its
// anchor points.
struct Pfadausdehnung {
    bool oben = false, links = false, unten = false, rechts = false;
    SInt32 minx = 0, miny = 0, maxx = 0, maxy = 0;
};
// Fills the channel from stored clipping path `pfadindex` (opaque inside);
// nothing when there is no such path.
void Pfadinalpha(Bildrec* bild, SInt32 pfadindex, bool batch, Pfadausdehnung& ausdehnung);

// Gives the channel back at `tiefe` bits after an effect replaced the image
// pixels: an 8-bit channel becomes 1 bit (values below 128 opaque) or a 1-bit
// channel 8 bits; nothing without a channel or when it already has that
// depth (the image buffer is never touched).
void Setalphagworldto8bitifactive(Bildrec* bild, SInt32 tiefe);

// ---- Helpers for other operations

// Blends a 32-bit buffer in place over the colour (r, g, b) through an 8-bit
// or 1-bit channel of the same size; byte 0 becomes 0. Nothing for other depths.
void Doflattengworlds(GWorldPtr bild32, GWorldPtr alpha, UInt8 r, UInt8 g, UInt8 b);
// The region of the pixels that are not transparent (index at 1 to 8 bits,
// 5-5-5 colour at 16 bits, colour at 32 bits, where byte 0 is also set: 0
// transparent, 255 opaque); nil when it cannot be made. The caller disposes it.
RgnHandle Regionaustransparenz(GWorldPtr quelle, SInt32 transparenzindex, RGBColor transparenzfarbe,
                               SInt32 meldeart);
