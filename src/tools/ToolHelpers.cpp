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
    for (SInt32 i = 0; i < laenge && i < GetHandleSize(text); ++i)
        Tasteintextfeld(bild, static_cast<unsigned char>((*text)[i]), 0);
    DisposeHandle(text);
}

void Drawrecordedpoints(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !bild->Punktaufzeichnung) return;
    const SInt32 anzahl = std::min<SInt32>(bild->Punktaufzeichnunganzahl,
                                           SInt32(GetHandleSize(bild->Punktaufzeichnung) / SInt32(2 * sizeof(SInt32))));
    if (anzahl <= 0) return;
    const SInt16 breite = std::max<SInt16>(1, bild->Stiftbreite);
    Portsetzen(bild, false);
    PenSize(breite, breite);
    const auto* punkte = reinterpret_cast<const SInt32*>(*bild->Punktaufzeichnung);
    for (SInt32 i = 0; i < anzahl; ++i) {
        const SInt32 x = punkte[2 * i], y = punkte[2 * i + 1];
        MoveTo(SInt16(std::clamp<SInt32>(x - breite / 2, -32768, 32767)),
               SInt16(std::clamp<SInt32>(y - breite / 2, -32768, 32767)));
        Line(0, 0);
    }
    PenSize(1, 1);
    Portzuruecksetzen(bild);
    Invalfenster(bild->Bildfenster);
}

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
    Aktbildundoaus(bild);
    {
        pv::bridges::GWorldLock bildlock(bild->Bildgworld);
        PrvLockGWorld(neu);
        PrvEraseWhiteGWorld(neu);
        Rect quelle{}, bounds{};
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
    PrvDisposeGWorld(&f.Framegworld);
    f.Framegworld = neu;
    Bildgeaendert(bild, true, true, false, false);
    bild->Framegeaendert = false;
}
