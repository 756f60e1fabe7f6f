// In-place neighbourhood loops: every output row is computed from the rows
// around it as they were before the loop wrote anything. The rows are taken
// in steps of about two megapixels; before a step the unchanged rows it needs
// (the step's own and r more on either side, clamped into the image) are
// copied, each padded with r copies of its first and last pixel, and the
// step's rows are then written by several threads (processing/PixelBands.h).
// Only the copies of one step and of the step before are held, never a
// second whole buffer.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/MacTypes.h"

namespace pv::processing::detail {

// zeile(y, quellen, ziel): quellen[k] (k = 0 .. 2r) points at pixel 0 of the
// unchanged row y - r + k (clamped); pixels -r .. breite - 1 + r may be read.
// `ziel` is row y of the buffer. Runs on several threads at once for
// different rows.
using Nachbarzeile = std::function<void(SInt32 y, const UInt8* const* quellen, UInt8* ziel)>;

enum class Nachbarergebnis { fertig, gestoppt, keinspeicher };

// `bytesjepixel` 1 or 4. nachschritt(zeilenfertig) runs on the calling thread
// after each step; false stops after that step (rows below stay unchanged).
Nachbarergebnis Nachbarschaftslauf(UInt8* basis, std::size_t zeilenbytes, SInt32 breite, SInt32 hoehe,
                                   int bytesjepixel, int radius, const Nachbarzeile& zeile,
                                   const std::function<bool(SInt32)>& nachschritt);

}  // namespace pv::processing::detail
