#include "tools/ToolHelpers.h"

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/FilmKinds.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "slideshow/FilmFrames.h"
#include "tools/KeyToolStandIns.h"
#include "windows/Bildrec.h"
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

void Gifframekopieren(Bildrec* bild, const PrvLongRect& rect) {
    if (!bild || !Filmworkslikegif(bild) || !bild->Filmframes || !bild->Bildgworld) return;
    const SInt32 anzahl = SInt32(GetHandleSize(bild->Filmframes) / SInt32(sizeof(Filmframeeintrag)));
    if (bild->Filmaktuellesframe < 0 || bild->Filmaktuellesframe >= anzahl) return;
    const SInt32 breite = PrvLongRectWidth(&rect), hoehe = PrvLongRectHeight(&rect);
    if (breite < 1 || hoehe < 1) return;
    Filmframeeintrag& frame = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[bild->Filmaktuellesframe];
    GWorldPtr neu = nullptr;
    const SInt32 fehler = PrvNewGWorld(&neu, breite, hoehe, SInt16(bild->Bildtiefe), frame.Framefarbtabelle);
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
