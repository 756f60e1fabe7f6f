/*
 * Sizes the table's handle first and writes header and entries afterwards, so a failed allocation
 * returns before any field changes.
 */
#include "foundation/ColourTableContents.h"

#include "platform/memory/MacMemory.h"

OSErr Ctabinhaltsetzen(CTabHandle& table, SInt16 depth, const RGBColor* palette, bool changed) {
    // Depth 4 gives 16 entries, depth 8 gives 256, and 16 or 32 gives none.
    const int entries = (depth >= 1 && depth <= 8) ? 1 << depth : 0;
    if (entries > 0 && !palette) return paramErr;
    const Size bytes = ColorTableBytes(entries);
    if (!table) {
        Handle h = NewHandle(bytes);
        if (!h) return memFullErr;
        table = reinterpret_cast<CTabHandle>(h);
    } else if (GetHandleSize(reinterpret_cast<Handle>(table)) != bytes) {
        SetHandleSize(reinterpret_cast<Handle>(table), bytes);
        if (MemError() != noErr || GetHandleSize(reinterpret_cast<Handle>(table)) != bytes) return memFullErr;
    }
    // Taken only after resizing, which can move the block.
    ColorTable& t = **table;
    t.ctFlags = 0;
    // Holds the last index: 255 for 256 entries.
    t.ctSize = short(entries - 1);
    if (!changed) t.ctSeed = entries > 0 ? GetCTSeed() : (depth == 16 ? 15 : 24);
    ColorSpec* specs = &t.ctTable[0];
    for (int i = 0; i < entries; ++i) {
        specs[i].value = short(i);
        specs[i].rgb = palette[i];
    }
    if (changed) CTabChanged(table);
    return noErr;
}
