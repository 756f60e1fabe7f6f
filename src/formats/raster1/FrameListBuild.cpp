/*
 * Allocates the full-length record table once and then appends frames to it, with the image's
 * frame count serving as the next free index. The table must exist first, since both append
 * functions give up without it. Each builds its record in a local variable and stores it only once
 * palette, colour table and pixel buffer exist, so a failure leaves list and count unchanged.
 */
#include "formats/raster1/FrameListBuild.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace pv::frames {

bool CreateFrameList(Bildrec* bild, OSType kind, SInt32 mode) {
    Handle h = nullptr;
    const SInt32 bytes = SInt32(sizeof(Filmframeeintrag)) * kFrameSlots;
    if (!Speicherhdlholen(h, bytes, 0, false, bild->Bildbreite, bild->Bildhoehe, bild->Bildtiefe, mode)) return false;
    std::memset(*h, 0, std::size_t(bytes));
    auto* records = reinterpret_cast<Filmframeeintrag*>(*h);
    // Constructs each record in place over the zeroed bytes, so unused slots also hold valid
    // default records.
    for (SInt32 i = 0; i < kFrameSlots; ++i) new (&records[i]) Filmframeeintrag{};
    bild->Filmframes = h;
    bild->Filmtyp = kind;
    bild->Filmframeanzahl = 0;
    return true;
}

Filmframeeintrag* FrameRecords(Bildrec* bild) {
    return bild && bild->Filmframes ? reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes) : nullptr;
}

namespace {

RGBColor* PaletteCopy(const RGBColor* palette) {
    auto* p = reinterpret_cast<RGBColor*>(NewPtrClear(sizeof(RGBColor) * 256));
    if (p) std::copy(palette, palette + 256, p);
    return p;
}

// Frees what a partly built record owns; used only for records that never reached the list.
void Release(Filmframeeintrag& f) {
    PrvDisposeGWorld(&f.Framegworld);
    PrvDisposeCTab(&f.Framefarbtabelle);
    if (f.Framepalette) DisposePtr(reinterpret_cast<Ptr>(f.Framepalette));
    f.Framepalette = nullptr;
}

}  // namespace

bool AddFirstFrame(Bildrec* bild, SInt32 delay) {
    Filmframeeintrag* records = FrameRecords(bild);
    if (!records || bild->Filmframeanzahl >= kFrameSlots) return false;
    Filmframeeintrag f{};
    f.Framepalette = PaletteCopy(bild->Bildpalette);
    // The clone needs the colour table, which needs the palette copy. If any step fails,
    // Framegworld stays nil, so the one test below covers all three.
    if (f.Framepalette && PrvNewCTab(f.Framepalette, &f.Framefarbtabelle, SInt16(bild->Bildtiefe)) == noErr)
        f.Framegworld = Clonegworld(bild->Bildgworld, f.Framefarbtabelle);
    if (!f.Framegworld) {
        Release(f);
        return false;
    }
    PrvSetLongRect(&f.Framerect, 0, 0, bild->Bildbreite, bild->Bildhoehe);
    f.Frametiefe = bild->Bildtiefe;
    f.Frameerzeugt = true;
    f.Frameverzoegerung = delay;
    f.Frametransparenz = bild->Transparenzaktiv;
    f.Frametransparenzindex = bild->Transparenzindex;
    // The copy hands the three allocations to the list, so f must not be released after this.
    records[bild->Filmframeanzahl++] = f;
    return true;
}

GWorldPtr AddFrame(Bildrec* bild, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 depth,
                   const RGBColor* palette, SInt32 delay, bool newFrameFlag) {
    Filmframeeintrag* records = FrameRecords(bild);
    if (!records || bild->Filmframeanzahl >= kFrameSlots || right <= left || bottom <= top) return nullptr;
    Filmframeeintrag f{};
    f.Framepalette = PaletteCopy(palette);
    // The buffer has only the frame's own size: left 10 and right 74 give 64 columns, while
    // Framerect keeps the position.
    if (!f.Framepalette || Prvnewgworldandctab(&f.Framegworld, right - left, bottom - top, SInt16(depth),
                                               f.Framepalette, &f.Framefarbtabelle) != noErr) {
        Release(f);
        return nullptr;
    }
    PrvSetLongRect(&f.Framerect, left, top, right, bottom);
    f.Frametiefe = depth;
    f.Frameerzeugt = newFrameFlag;
    f.Frameverzoegerung = delay;
    records[bild->Filmframeanzahl++] = f;
    // The list's record holds this same buffer; the caller may draw into it but must not dispose
    // of it.
    return f.Framegworld;
}

}  // namespace pv::frames
