// Fuzz target for the cut-out of a product picture along its clipping path:
// any bytes taken as the data of a path "frei" of a small document give
// either no cut or an object rectangle inside the document with a mask of
// the document's size, and its placement in a landscape, a portrait and a
// square target stays inside the target (or, touching three edges or more,
// covers it); the bytes also name an object rectangle and edges placed
// directly.
#include <algorithm>
#include <cstring>
#include <vector>

#include "batch/CutOuts.h"
#include "bridges/PrvGWorld.h"
#include "foundation/NewImage.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "targets/Check.h"
#include "targets/Targets.h"

namespace {

using pv::batch::Freistellerrechteck;
using pv::batch::Freistellerseiten;
using pv::fuzz::Check;

void CutoutPlatzpruefen(const Freistellerrechteck& a, const Freistellerseiten& seiten, SInt32 w, SInt32 h) {
    const Freistellerrechteck c = pv::batch::Freistellerplatz(a, seiten, w, h);
    Check(c.Breite() >= 1 && c.Hoehe() >= 1);
    if (seiten.Anzahl() >= 3)
        Check(c.left <= 0 && c.top <= 0 && c.right >= w - 1 && c.bottom >= h - 1);
    else
        Check(c.left >= 0 && c.top >= 0 && c.right <= w && c.bottom <= h && c.Breite() <= std::max<SInt32>(a.Breite(), 1));
}

}  // namespace

int PvFuzzCutoutPath(const std::uint8_t* data, std::size_t size) {
    constexpr SInt32 W = 24, H = 16;
    // The first 12 bytes also give a rectangle and edges placed directly.
    if (size >= 12) {
        Freistellerrechteck a{data[0], data[1], data[0] + 1 + data[2] * 4, data[1] + 1 + data[3] * 4};
        Freistellerseiten s{(data[4] & 1) != 0, (data[4] & 2) != 0, (data[4] & 4) != 0, (data[4] & 8) != 0};
        CutoutPlatzpruefen(a, s, 1 + data[5] * 3, 1 + data[6] * 3);
    }
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return 0;
    Initfuerneuesbild(bild);
    if (PrvNewGWorld(&bild->Bildgworld, W, H, 32, nullptr) != noErr) {
        Disposebildptr(bild);
        return 0;
    }
    bild->Bildbreite = W;
    bild->Bildhoehe = H;
    bild->Bildtiefe = 32;
    bild->Pfadanzahl = 1;
    bild->Pfade[0].name = NewHandle(5);
    std::memcpy(*bild->Pfade[0].name, "\x04" "frei", 5);
    bild->Pfade[0].daten = NewHandle(Size(size));
    if (size && bild->Pfade[0].daten) std::memcpy(*bild->Pfade[0].daten, data, size);
    bild->Pfade[0].groesse = SInt32(size);

    std::vector<UInt8> maske;
    Freistellerrechteck a;
    Freistellerseiten seiten;
    if (pv::batch::Freistellerschnitt(bild, 0, maske, a, seiten)) {
        Check(maske.size() == std::size_t(W) * H);
        Check(a.left >= 0 && a.top >= 0 && a.right <= W && a.bottom <= H && a.Breite() > 0 && a.Hoehe() > 0);
        GWorldPtr hintergrund = nullptr;
        if (PrvNewGWorld(&hintergrund, 7, 5, 32, nullptr) == noErr) {
            const SInt32 groessen[3][2] = {{20, 12}, {9, 30}, {13, 13}};
            for (const auto& g : groessen) {
                CutoutPlatzpruefen(a, seiten, g[0], g[1]);
                GWorldPtr ziel = nullptr;
                if (PrvNewGWorld(&ziel, g[0], g[1], 32, nullptr) != noErr) continue;
                for (bool moebel : {false, true})
                    pv::batch::Freistellerzeichnen(ziel, bild->Bildgworld, a, seiten, maske, hintergrund, moebel);
                PrvDisposeGWorld(&ziel);
            }
            PrvDisposeGWorld(&hintergrund);
        }
    }
    for (GWorldPtr* g : {&bild->Bildgworld, &bild->Alphagworld})
        if (*g) PrvDisposeGWorld(g);
    if (bild->Alphafarbtabelle) PrvDisposeCTab(&bild->Alphafarbtabelle);
    DisposeHandle(bild->Pfade[0].name);
    if (bild->Pfade[0].daten) DisposeHandle(bild->Pfade[0].daten);
    Disposebildptr(bild);
    return 0;
}
