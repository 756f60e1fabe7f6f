/*
 * Types the scrap's text into the text tool, stamps recorded points into the image, and stores a
 * part of the image as the current film frame's picture. The frame copy allocates its buffer
 * first, fills it index by index or through a colour copy depending on the depth, and swaps it
 * into the frame record last. A failed allocation therefore leaves the frame as it was.
 */
#include "tools/ToolHelpers.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FilmKinds.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "records/FilmFrameRecords.h"
#include "tools/TextTool.h"
#include "records/Bildrec.h"
#include "windows/WindowTitles.h"

void Texttoolpaste(Bildrec* bild) {
    if (!bild) return;
    Handle text = NewHandle(0);
    if (!text) return;
    const SInt32 laenge = Prvgetscrap(&text, FourCC("TEXT"));
    // Both limits matter: a zero or negative length types nothing, and the handle size stops reads
    // past the text. The handle is dereferenced anew for each character, since its block may move
    // between them.
    for (SInt32 i = 0; i < laenge && i < GetHandleSize(text); ++i)
        Tasteintextfeld(bild, static_cast<unsigned char>((*text)[i]), 0);
    DisposeHandle(text);
}

void Drawrecordedpoints(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !bild->Punktaufzeichnung) return;
    // A point takes two SInt32, 8 bytes, so a 40-byte handle yields at most 5 points whatever the
    // recorded count says.
    const SInt32 anzahl = std::min<SInt32>(bild->Punktaufzeichnunganzahl,
                                           SInt32(GetHandleSize(bild->Punktaufzeichnung) / SInt32(2 * sizeof(SInt32))));
    if (anzahl <= 0) return;
    const SInt16 breite = std::max<SInt16>(1, bild->Stiftbreite);
    Portsetzen(bild, false);
    PenSize(breite, breite);
    const auto* punkte = reinterpret_cast<const SInt32*>(*bild->Punktaufzeichnung);
    for (SInt32 i = 0; i < anzahl; ++i) {
        const SInt32 x = punkte[2 * i], y = punkte[2 * i + 1];
        // Centres the pen on the point, as it draws down and right from its position: width 5 at x
        // = 100 starts at 98. Clamping comes before the narrowing, which would otherwise wrap far
        // coordinates round.
        MoveTo(SInt16(std::clamp<SInt32>(x - breite / 2, -32768, 32767)),
               SInt16(std::clamp<SInt32>(y - breite / 2, -32768, 32767)));
        // A line of no length still paints one square of the pen's size.
        Line(0, 0);
    }
    PenSize(1, 1);
    Portzuruecksetzen(bild);
    Invalfenster(bild->Bildfenster);
}

namespace {

// The indexes of `rect` of an indexed buffer into `ziel` (same depth) from
// its top-left corner; what lies outside the source stays 0.
void ToolHelpersIndexekopieren(GWorldPtr quelle, GWorldPtr ziel, const PrvLongRect& rect) {
    const int tiefe = PrvGetPixelDepth(quelle);
    if (tiefe < 1 || tiefe > 8 || PrvGetPixelDepth(ziel) != tiefe) return;
    SInt32 qb = 0, qh = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(quelle, &qb, &qh);
    PrvGetGWorldSize(ziel, &zb, &zh);
    const auto* qbasis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auto* zbasis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
    if (!qbasis || !zbasis) return;
    const std::size_t qrb = std::size_t(PrvGetRowBytes(quelle)), zrb = std::size_t(PrvGetRowBytes(ziel));
    const UInt32 maske = (1u << tiefe) - 1;
    for (SInt32 y = 0; y < zh; ++y) {
        UInt8* z = zbasis + zrb * std::size_t(y);
        // The row must be cleared because pixels are merged into it with OR; skipped pixels then
        // keep index 0.
        std::fill(z, z + zrb, UInt8(0));
        const SInt32 qy = y + rect.top;
        if (qy < 0 || qy >= qh) continue;
        const UInt8* q = qbasis + qrb * std::size_t(qy);
        for (SInt32 x = 0; x < zb; ++x) {
            const SInt32 qx = x + rect.left;
            if (qx < 0 || qx >= qb) continue;
            const SInt64 qbit = SInt64(qx) * tiefe, zbit = SInt64(x) * tiefe;
            // Pixels are packed from the high bits down. At depth 4, qx = 3 gives qbit = 12, so
            // byte 1 with shift 8 - 4 - 4 = 0: its low half.
            const UInt32 wert = UInt32(q[qbit >> 3] >> (8 - tiefe - int(qbit & 7))) & maske;
            z[zbit >> 3] = UInt8(z[zbit >> 3] | (wert << (8 - tiefe - int(zbit & 7))));
        }
    }
}

}  // namespace

void Gifframekopieren(Bildrec* bild, const PrvLongRect& rect) {
    if (!bild || !Filmworkslikegif(bild) || !bild->Filmframes || !bild->Bildgworld) return;
    const SInt32 anzahl = SInt32(GetHandleSize(bild->Filmframes) / SInt32(sizeof(Filmframeeintrag)));
    if (bild->Filmaktuellesframe < 0 || bild->Filmaktuellesframe >= anzahl) return;
    const SInt32 breite = PrvLongRectWidth(&rect), hoehe = PrvLongRectHeight(&rect);
    if (breite < 1 || hoehe < 1) return;
    Filmframeeintrag& frame = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[bild->Filmaktuellesframe];
    GWorldPtr neu = nullptr;
    // A frame without a table of its own is in the image's colours.
    CTabHandle tabelle = frame.Framefarbtabelle ? frame.Framefarbtabelle : bild->Bildfarbtabelle;
    const SInt32 fehler = PrvNewGWorld(&neu, breite, hoehe, SInt16(bild->Bildtiefe), tabelle);
    if (fehler != noErr || !neu) {
        Systemalrtausfuehren(SInt16(fehler != noErr ? fehler : memFullErr), Str255(), 0);
        return;
    }
    // Runs only once the new buffer exists, so the early returns above leave the undo state alone.
    Aktbildundoaus(bild);
    if (bild->Bildtiefe <= 8) {
        // Indexed pixels keep their indexes: the frame's colour table may
        // still hold the colours from before a palette change of the image.
        pv::bridges::GWorldLock bildlock(bild->Bildgworld);
        pv::bridges::GWorldLock neulock(neu);
        ToolHelpersIndexekopieren(bild->Bildgworld, neu, rect);
    } else {
        pv::bridges::GWorldLock bildlock(bild->Bildgworld);
        PrvLockGWorld(neu);
        PrvEraseWhiteGWorld(neu);
        Rect quelle{}, bounds{};
        // The rectangle counts from the buffer's top-left corner, while copying uses port
        // coordinates. With bounds.left = -20000, a rect.left of 30000 becomes 10000, which fits
        // in SInt16.
        GetPortBounds(bild->Bildgworld, &bounds);
        // The image's buffer may have a negative origin for very large sides.
        quelle = Rect{SInt16(rect.top + bounds.top), SInt16(rect.left + bounds.left),
                      SInt16(rect.bottom + bounds.top), SInt16(rect.right + bounds.left)};
        Rect ziel{};
        GetPortBounds(neu, &ziel);
        Prvcopybitsgworldtogworld(bild->Bildgworld, neu, quelle, ziel, srcCopy, nullptr);
        PrvUnlockGWorld(neu);
    }
    // The frame list may have moved while memory was found for the buffer.
    Filmframeeintrag& f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[bild->Filmaktuellesframe];
    f.Framerect = rect;
    f.Frametiefe = bild->Bildtiefe;
    // The old buffer goes only now that its replacement is filled; from the next line on the frame
    // record holds the new one.
    PrvDisposeGWorld(&f.Framegworld);
    f.Framegworld = neu;
    Bildgeaendert(bild, true, true, false, false);
    // The frame record now holds the image's pixels, so the frame no longer counts as changed,
    // although the image does.
    bild->Framegeaendert = false;
}
