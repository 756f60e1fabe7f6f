/*
 * Stretches 8-bit colour components to 16 bits in place; a repeated call changes nothing, because
 * each widened value keeps the original in its low byte.
 */
#include "foundation/PaletteWidening.h"

#include <algorithm>

void Achtbitpalettebearbeiten(SInt32 depth, RGBColor* palette) {
    if (!palette || depth < 1) return;
    const SInt32 entries = SInt32(1) << std::min<SInt32>(depth, 8);
    auto widen = [](UInt16 v) { return UInt16((v & 0xFF) * 257); };
    for (SInt32 i = 0; i < entries; ++i) {
        palette[i].red = widen(palette[i].red);
        palette[i].green = widen(palette[i].green);
        palette[i].blue = widen(palette[i].blue);
    }
}
