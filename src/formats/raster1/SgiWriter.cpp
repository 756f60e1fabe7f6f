// The SGI image writer.
//
// A 512-byte big-endian header (magic 474, storage, 1 byte per sample,
// dimension 3, width, height, channels, pixel range 0-255, the file's name),
// then the channels one after another, each bottom row first. RLE files
// carry a table of row starts and one of row lengths (channel-major) behind
// the header, then the packed rows: a count byte with the high bit set is
// followed by that many literal bytes, one without it by the byte to repeat;
// a zero count ends each row.

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrsgischreiben = 394;  // progress title
constexpr SInt32 kSgikopfgroesse = 512;
constexpr SInt32 kSgimaxlauf = 127;

// One row of samples packed as above, with its end code.
void Sgizeilepacken(const UInt8* z, SInt32 n, std::vector<UInt8>& aus) {
    aus.clear();
    SInt32 x = 0;
    while (x < n) {
        SInt32 lauf = 1;
        while (x + lauf < n && lauf < kSgimaxlauf && z[x + lauf] == z[x]) ++lauf;
        if (lauf >= 2) {
            aus.push_back(UInt8(lauf));
            aus.push_back(z[x]);
            x += lauf;
            continue;
        }
        SInt32 roh = 1;
        while (roh < kSgimaxlauf && x + roh < n - 1 && z[x + roh] != z[x + roh + 1]) ++roh;
        aus.push_back(UInt8(0x80 | roh));
        aus.insert(aus.end(), z + x, z + x + roh);
        x += roh;
    }
    aus.push_back(0);
}

}  // namespace

bool Sgieinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 0xFFFF || hoehe > 0xFFFF) return false;
    SInt32 methode = pv::prefs::Settings().Savesgimethod;
    if (methode < 1 || methode > 4) methode = 4;
    const bool grau = methode <= 2, rle = methode == 2 || methode == 4;
    GWorldPtr alpha = bild->Alphagworld;
    if (alpha) {
        SInt32 ab = 0, ah = 0;
        PrvGetGWorldSize(alpha, &ab, &ah);
        if (PrvGetPixelDepth(alpha) != 8 || ab < breite || ah < hoehe) alpha = nullptr;
    }
    const SInt32 kanaele = grau ? 1 : (bild->Alphagworld ? 4 : 3);

    Infotitelausgebennr(prozent, kStrsgischreiben);
    // The pixels as 0, red, green, blue (alpha in byte 0 where the source has it).
    GWorldPtr farbe = quelle;
    GWorldPtr kopie = nullptr;
    if (PrvGetPixelDepth(quelle) != 32) {
        kopie = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
        if (!kopie) return false;
        farbe = kopie;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("SGI "), datei, false, modus)) {
        if (kopie) PrvDisposeGWorld(&kopie);
        return false;
    }
    pv::rasterout::Dateiausgabe aus(datei, modus, 20480);
    aus.Halbwortbe(474);
    aus.Byte(rle ? 1 : 0);
    aus.Byte(1);
    aus.Halbwortbe(3);
    aus.Halbwortbe(UInt32(breite));
    aus.Halbwortbe(UInt32(hoehe));
    aus.Halbwortbe(UInt32(kanaele));
    aus.Wortbe(0);
    aus.Wortbe(255);
    aus.Wortbe(0);
    UInt8 name[80] = {};
    const Str255 dateiname = pv::io::WriterTargetName(ziel);
    std::memcpy(name, dateiname.view().data(), std::min<std::size_t>(dateiname.view().size(), 79));
    aus.Bytes(name, sizeof name);
    aus.Wortbe(0);
    for (int i = 0; i < 404; ++i) aus.Byte(0);
    const std::size_t tabelle = std::size_t(kanaele) * std::size_t(hoehe);
    std::vector<UInt32> anfaenge(rle ? tabelle : 0), laengen(rle ? tabelle : 0);
    if (rle)
        for (std::size_t i = 0; i < 2 * tabelle; ++i) aus.Wortbe(0);
    UInt32 position = UInt32(kSgikopfgroesse + 8 * tabelle);

    bool gestoppt = false;
    std::vector<UInt8> zeile(static_cast<std::size_t>(breite)), gepackt;
    std::optional<pv::bridges::GWorldLock> sperre;
    sperre.emplace(farbe);
    if (alpha) PrvLockGWorld(alpha);
    for (SInt32 z = 0; z < kanaele && aus.Ok() && !gestoppt; ++z) {
        for (SInt32 r = 0; r < hoehe && aus.Ok() && !gestoppt; ++r) {
            const SInt32 y = hoehe - 1 - r;
            const UInt8* p = Zeilenanfang(farbe, y);
            if (grau) {
                for (SInt32 x = 0; x < breite; ++x) {
                    const UInt32 rot = p[4 * x + 1], gruen = p[4 * x + 2], blau = p[4 * x + 3];
                    zeile[std::size_t(x)] = UInt8((rot * 299 + gruen * 587 + blau * 114 + 500) / 1000);
                }
            } else if (z == 3) {
                const UInt8* a = alpha ? Zeilenanfang(alpha, y) : nullptr;
                for (SInt32 x = 0; x < breite; ++x) zeile[std::size_t(x)] = a ? UInt8(255 - a[x]) : p[4 * x];
            } else {
                for (SInt32 x = 0; x < breite; ++x) zeile[std::size_t(x)] = p[4 * x + z + 1];
            }
            if (!rle) {
                aus.Bytes(zeile.data(), zeile.size());
            } else {
                Sgizeilepacken(zeile.data(), breite, gepackt);
                const std::size_t i = std::size_t(z) * std::size_t(hoehe) + std::size_t(r);
                anfaenge[i] = position;
                laengen[i] = UInt32(gepackt.size());
                position += UInt32(gepackt.size());
                aus.Bytes(gepackt.data(), gepackt.size());
            }
            aus.Wennvoll();
            Prozentzahlsetzenmitabbrechen(
                prozent, SInt16((SInt64(z) * hoehe + r + 1) * 100 / (SInt64(kanaele) * hoehe)), true, gestoppt);
        }
    }
    if (alpha) PrvUnlockGWorld(alpha);
    bool ok = aus.Leeren() && !gestoppt;
    if (ok && rle) {
        ok = Dateipositionsetzen(datei, kSgikopfgroesse) == noErr;
        for (UInt32 w : anfaenge) aus.Wortbe(w);
        for (UInt32 w : laengen) aus.Wortbe(w);
        ok = ok && aus.Leeren();
    }
    sperre.reset();
    if (kopie) PrvDisposeGWorld(&kopie);
    return pv::rasterout::Dateiabschliessen(datei, ok);
}
