// One image record per frame of an animation the batch converts frame by
// frame (see AnimationFrames.h).
#include "batch/AnimationFrames.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/memory/MacMemory.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// The record copied, with every block it points to left out: nothing the
// copy holds is shared with the animation, so freeing either never frees
// the other's. What is copied back in is chosen in Animationsframebild.
void Eigeneslassen(Bildrec& b) {
    // Window, palettes, controls, event handlers and tool state.
    b.Bildfenster = nullptr;
    b.Vertikalschieber = b.Horizontalschieber = nullptr;
    b.Werkzeugfenster = b.Farbenfenster = b.Musterauswahlfenster = b.Koordinatenfenster = nullptr;
    b.Layerfenster = b.Filmfenster = b.Bildinfofenster = b.Detailfenster = b.Referenzfenster = nullptr;
    b.Filmpalettensteuerung1 = b.Filmpalettensteuerung2 = b.Filmschieber = nullptr;
    b.Filmknopf1 = b.Filmknopf2 = b.Filmknopf3 = b.Zoomrausknopf = b.Zoomreinknopf = nullptr;
    b.Infoknopf = b.Farbabgleichknopf = b.Linealknopf = b.Linealknopf2 = b.Werkzeuggroesseregler = nullptr;
    std::fill(std::begin(b.Werkzeugleistencontrols), std::end(b.Werkzeugleistencontrols), nullptr);
    b.Filmverzoegerungsfeld = nullptr;
    b.Zoomeingabe = nullptr;
    b.Bildinfotxnobjekt = nullptr;
    b.Texttxnobjekt = nullptr;
    b.Texttxnframe = 0;
    b.Picttrackinghandler = b.Pictreceivehandler = b.Texttrackinghandler = b.Textreceivehandler = nullptr;
    b.Filmtrackinghandler = b.Filmreceivehandler = b.Hilfeinhaltupp = b.Korrekturaktionupp = nullptr;
    b.Bildeventupp = b.Bildscrollupp = b.Filmscrollupp = b.Serviceupp = nullptr;
    b.Bildeventhandlerref = nullptr;
    b.Detailregion = nullptr;
    b.Bildloadtask = nullptr;
    b.Zugehoerigesbild = nullptr;
    b.Naechstes = nullptr;
    b.Inbildliste = false;
    // Pixels, selection, layers and the copies made while working.
    b.Bildgworld = nullptr;
    b.Bildfarbtabelle = nullptr;
    b.Alphagworld = nullptr;
    b.Alphafarbtabelle = nullptr;
    b.Cmykgworld = nullptr;
    b.Markierungsgworld = b.Markierungsmaske = nullptr;
    b.Markierungsregion = nullptr;
    b.Markierungvorhanden = 0;
    b.Layerliste = nullptr;
    b.Layeranzahl = 0;
    b.Aktlayer = 0;
    b.Referenzgworld = b.Screengworld = b.Screenoriginalgworld = nullptr;
    b.Screenfarbtabelle = nullptr;
    b.Linealgworldh = b.Linealgworldv = nullptr;
    b.Tempgworld = b.Tempalphagworld = nullptr;
    b.Punktaufzeichnung = nullptr;
    b.Textinhalt = nullptr;
    b.Undoindex = 0;
    b.Undoanzahl = 0;
    std::fill(std::begin(b.Undoebenen), std::end(b.Undoebenen), Undoebene{});
    // The animation.
    b.Filmframes = nullptr;
    b.Filmzusatzhandle = nullptr;
    b.Filmtyp = FourCC("    ");
    b.Filmframeanzahl = 0;
    b.Filmaktuellesframe = 0;
    b.Filmlaeuft = false;
    b.Bildfilm = nullptr;
    b.Filmcontroller = nullptr;
    // Metadata and the reader's blocks.
    b.Kommentarhdl = nullptr;
    b.Iptcdaten = nullptr;
    b.Exifdaten = nullptr;
    b.Exifsegment = nullptr;
    b.Exifsegmentlaenge = 0;
    b.Xmphdl = nullptr;
    b.Xmpdaten = nullptr;
    b.Zusatzinfohdl = nullptr;
    b.Graukopie16 = nullptr;
    b.Quelldatenptr = nullptr;
    b.Slices = nullptr;
    b.Sliceanzahl = 0;
    std::fill(std::begin(b.Pfade), std::end(b.Pfade), Pfadeintrag{});
    b.Pfadanzahl = 0;
}

Handle Handlekopie(Handle h) {
    if (!h || !*h) return nullptr;
    Handle kopie = h;
    return HandToHand(&kopie) == noErr ? kopie : nullptr;
}

// True when the frame's buffer is the picture of the whole image at its
// depth (the GIF reader makes every frame so).
bool Vollbild(const Filmframeeintrag& f, const Bildrec& animation) {
    if (!f.Framegworld || PrvGetPixelDepth(f.Framegworld) != animation.Bildtiefe) return false;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(f.Framegworld, &w, &h);
    return f.Framerect.left == 0 && f.Framerect.top == 0 && f.Framerect.right == animation.Bildbreite &&
           f.Framerect.bottom == animation.Bildhoehe && w == animation.Bildbreite && h == animation.Bildhoehe;
}

}  // namespace

namespace pv::batch {

Bildrec* Animationsframebild(Bildrec* animation, SInt32 k) {
    if (!animation || !animation->Bildgworld || !animation->Filmframes || k < 0) return nullptr;
    const SInt32 platz = SInt32(GetHandleSize(animation->Filmframes) / Size(sizeof(Filmframeeintrag)));
    const SInt32 anzahl = std::min(animation->Filmframeanzahl, platz);
    if (k >= anzahl) return nullptr;

    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return nullptr;
    *bild = *animation;
    Eigeneslassen(*bild);

    // The frame's picture: its own buffer when it is the full picture,
    // else the frames composed up to it in the animation's pixels.
    Filmframeeintrag f = reinterpret_cast<const Filmframeeintrag*>(*animation->Filmframes)[k];
    bool eigenepalette = false;
    for (SInt32 i = 0; i < anzahl && !eigenepalette; ++i)
        eigenepalette = reinterpret_cast<const Filmframeeintrag*>(*animation->Filmframes)[i].Frameeigenefarbtabelle;
    GWorldPtr quelle = f.Framegworld;
    if (!Vollbild(f, *animation)) {
        Gifbildrendern(animation, k);
        quelle = animation->Bildgworld;
        std::copy(std::begin(animation->Bildpalette), std::end(animation->Bildpalette), bild->Bildpalette);
    } else if (eigenepalette && f.Framepalette && bild->Bildtiefe <= 8) {
        std::copy(f.Framepalette, f.Framepalette + 256, bild->Bildpalette);
    }
    // The transparent colour: the frame's, else that of the nearest frame
    // before it that has one (its clear pixels may show through), else the
    // animation's. Frames in direct colour share the animation's
    // transparent colour (Transparenzfarbe, copied with the record).
    for (SInt32 i = k; i >= 0; --i) {
        const Filmframeeintrag& g = reinterpret_cast<const Filmframeeintrag*>(*animation->Filmframes)[i];
        if (g.Frametransparenz) {
            bild->Transparenzaktiv = true;
            if (bild->Bildtiefe <= 8) bild->Transparenzindex = g.Frametransparenzindex;
            break;
        }
    }
    bool ok = PrvNewCTab(bild->Bildpalette, &bild->Bildfarbtabelle, SInt16(bild->Bildtiefe)) == noErr;
    if (ok) bild->Bildgworld = Clonegworld(quelle, bild->Bildfarbtabelle);
    ok = ok && bild->Bildgworld;
    if (ok && animation->Kommentarhdl) ok = (bild->Kommentarhdl = Handlekopie(animation->Kommentarhdl)) != nullptr;
    if (ok && animation->Xmphdl) ok = (bild->Xmphdl = Handlekopie(animation->Xmphdl)) != nullptr;
    if (ok && animation->Exifsegment && animation->Exifsegmentlaenge > 0) {
        bild->Exifsegment = NewPtr(animation->Exifsegmentlaenge);
        ok = bild->Exifsegment != nullptr;
        if (ok) {
            std::memcpy(bild->Exifsegment, animation->Exifsegment, std::size_t(animation->Exifsegmentlaenge));
            bild->Exifsegmentlaenge = animation->Exifsegmentlaenge;
        }
    }
    if (!ok) Fensterinhaltloeschen(bild);
    return bild;
}

}  // namespace pv::batch
