// Image scaling: bringing a pixel buffer, an image with its alpha channel,
// the frames of an animation or a floating selection to a new size.
//
// Scaling methods (setting "edit scaling algorithm", 1 to 11):
//   1 nearest pixel, 2 the drawing service's default interpolation, 3 its
//   high-quality interpolation, 4 to 11 the filtered resampler with kernel
//   method - 2 (Hermite, box, triangle, bell, B-spline, sinc, Lanczos3,
//   Mitchell; bridges/Resampling.h).
// The filtered resampler serves only 32-bit images whose new size is at
// least 16 x 16 pixels; everything else goes through Gworldskalieren, where
// a buffer of 1 to 16 bits is scaled by a nearest-pixel copy and a 32-bit
// buffer by the drawing service at the method's quality (any method other
// than 1 and 2 meaning high quality). Alpha channels are always scaled by
// the nearest pixel.
//
// Statuses are operating-system codes: 0 success, -108 out of memory, -1 an
// unknown kernel, -50 a missing buffer or record. Whatever fails leaves the
// image and its buffers as they were.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

// Largest side of a scaled image.
inline constexpr SInt32 kSkalierenmaxseite = 64000;
// Smallest side for which the filtered resampler is used.
inline constexpr SInt32 kSkalierenfiltermin = 16;
// Messages of string list 400: the size is out of range; the image's frames
// cannot be scaled.
inline constexpr SInt16 kSkalierengroessemeldung = 35;
inline constexpr SInt16 kSkalierenfilmmeldung = 80;
// Undo text of scaling (string list 170).
inline constexpr SInt16 kUndotextskalieren = 19;
// The pixel-count dialog, its place in the remembered dialog positions, and
// the range of the pixel count.
inline constexpr SInt16 kPixelzahldialogid = 173;
inline constexpr SInt16 kPixelzahldialogposslot = 173;
inline constexpr SInt32 kPixelzahlmin = 1024;
inline constexpr SInt32 kPixelzahlmax = 20480000;
// Items of the pixel-count dialog.
inline constexpr SInt16 kPixelzahlitemanzahl = 3;
inline constexpr SInt16 kPixelzahlitemmethode = 5;

// The size check shared by scaling and rotation: true when both sides lie in
// 1 .. 64,000; otherwise message 35 with the alert context, and false.
bool Breitehoehewertetesten(SInt32 width, SInt32 height, SInt32 alertContext);

// Replaces the buffer held in `gworld` by a new one of width x height pixels
// at the depth (with the colour table for indexed depths) holding the old
// content scaled to fill it; the old buffer is disposed. Depths below 32 are
// scaled by a nearest-pixel copy (dither copy mode when "edit scale with
// dither" is on); 32-bit buffers are drawn by the drawing service at the
// interpolation (1 none, 2 default, other high), in linear light when
// gammaAware is not 0. A buffer that cannot be made is reported with the
// alert context and its status returned; `gworld` then keeps the old buffer.
SInt16 Gworldskalieren(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 depth,
                       SInt32 alertContext, SInt32 interpolation, SInt32 gammaAware);

// Replaces the 32-bit buffer held in `gworld` by a new 32-bit buffer of
// width x height made by the filtered resampler with the kernel (2 to 9);
// all four bytes of each pixel are filtered. With showProgress the progress
// record (may be nil) starts a phase at 0 %. Failures are reported (buffer,
// work memory, resampler status) and leave `gworld` as it was.
SInt16 Gworldskalierensoft(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 kernel,
                           SInt32 showProgress, SInt32 alertContext, Prozentdialogrec* progress);

// Scales the image with its alpha channel: by the factors (each side rounded
// to the nearest pixel, halves away from zero) or, with bySize, to width x
// height. Interactive use saves an undo level first and fits the window
// afterwards. A size out of range gives message 35 and 0; an image with
// frames that are not handled like GIF frames is left alone (0).
SInt16 Doskalieren(Bildrec* bild, double factorX, double factorY, SInt32 width, SInt32 height, bool bySize,
                   bool interactive, SInt32 alertContext, Prozentdialogrec* progress, SInt32 method,
                   SInt32 gammaAware);

// Scales every frame of an animation handled like GIF frames (when
// framesFlag is 1) and then the image itself; frame rectangles keep their
// left and top times the factors. 0 without change for other images.
SInt16 Doskalemovie(Bildrec* bild, double factorX, double factorY, SInt32 width, SInt32 height, bool bySize,
                    bool interactive, SInt32 framesFlag, SInt32 alertContext, Prozentdialogrec* progress);

// Scales the floating selection and its mask to width x height.
void Markierungskalieren(Bildrec* bild, SInt32 width, SInt32 height);

// Brings the image to exactly width x height: with fit, shrunk or enlarged
// proportionally and centred on the background colour; otherwise it covers
// the whole size and is cropped equally on both sides. The alpha channel
// goes along, placed like the image (the surrounding of a fitted image is
// opaque). Nothing happens when the image has the size already. A buffer
// that cannot be made is returned as its status without alert.
SInt16 Scaleimagetosize(Bildrec* bild, SInt32 width, SInt32 height, bool fit, bool redraw);

// Fits the image to the main screen (proportions kept, larger or smaller).
void Scaletodesktop(Bildrec* bild);

// Asks for a total pixel count and a method (dialog 173) and scales the
// image to that many pixels, proportions kept.
void Skalierenpixelcount(Bildrec* bild);

namespace pv::effects {
// What Skalierenpixelcount does after its dialog: scales the image by
// sqrt(count / (width x height)) in both directions with the method of
// "edit scaling algorithm" (frames handled like GIF frames all go along),
// marks the image changed and fits the window when asked to.
void Pixelzahlanwenden(Bildrec* bild, SInt32 count);
}  // namespace pv::effects

namespace pv::effects::detail {
// Whether the nearest-pixel copy of a 32-bit buffer (method 1) runs by the
// own loop (true, the default; the same pixels as the drawing service's, in
// row bands on several threads) or through the drawing service; tests
// compare both.
void Naechsterpixeleigensetzen(bool eigen);
}  // namespace pv::effects::detail
