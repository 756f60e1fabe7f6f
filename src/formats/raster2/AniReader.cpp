// The animated cursor reader.
//
// A RIFF file of form "ACON" (little-endian lengths): "anih" holds the frame
// count (offset 4) and the display rate in 1/60 s (offset 28); a "LIST" of
// form "fram" holds one "icon" chunk per frame, each a complete icon file;
// "rate", "seq " and every other chunk are skipped. Every frame is read by
// the icon reader into the image's frame list (shown like GIF frames, each
// for the header's display rate, in file order); frame 0 is the picture.

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/DecodeTimer.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"

namespace {

constexpr SInt16 kStraniname = 1040;  // "Animated Cursor"
constexpr std::size_t kAnimaxframes = 1000;

struct Aniframe {
    std::size_t anfang = 0, laenge = 0;
};

// Frees the picture a frame read left in the record (its alpha channel too).
void Anibildfreigeben(Bildrec* bild) {
    if (bild->Bildgworld) PrvDisposeGWorld(&bild->Bildgworld);
    if (bild->Bildfarbtabelle) PrvDisposeCTab(&bild->Bildfarbtabelle);
    if (bild->Alphagworld) PrvDisposeGWorld(&bild->Alphagworld);
    if (bild->Alphafarbtabelle) PrvDisposeCTab(&bild->Alphafarbtabelle);
}

}  // namespace

Boolean Aniauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, Seitenanforderung* seite) {
    if (!bild || !puffer || laenge < 12) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "ANI")) return false;
    const std::span<const UInt8> daten(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge));
    if (std::memcmp(daten.data(), "RIFF", 4) != 0 || std::memcmp(daten.data() + 8, "ACON", 4) != 0) return false;

    UInt32 kopfanzahl = 0, rate = 0;
    std::vector<Aniframe> frames;
    pv::bytes::ByteReader r(daten);
    r.setLittleEndian(true);
    r.seek(12);
    // Chunks are walked only as far as the data reaches; a chunk's length
    // is cut at the end of the data, and chunks are padded to even lengths.
    while (r.has(8)) {
        const std::size_t tag = r.position();
        const UInt32 n = r.u32le(), rohlaenge = r.u32le();
        (void)n;
        const std::size_t inhalt = r.position();
        const std::size_t kettenlaenge = std::min<std::size_t>(rohlaenge, r.remaining());
        const auto ist = [&](const char* t) { return std::memcmp(daten.data() + tag, t, 4) == 0; };
        if (ist("anih")) {
            pv::bytes::ByteReader h(daten.data() + inhalt, kettenlaenge);
            h.skip(4);
            kopfanzahl = h.u32le();
            h.seek(28);
            rate = h.ok() ? h.u32le() : 0;
            if (!h.ok()) rate = 0;
        } else if (ist("LIST") && kettenlaenge >= 4 && std::memcmp(daten.data() + inhalt, "fram", 4) == 0) {
            pv::bytes::ByteReader l(daten.data() + inhalt + 4, kettenlaenge - 4);
            while (l.has(8)) {
                const std::size_t unter = l.position();
                l.skip(4);
                const UInt32 ul = l.u32le();
                const std::size_t ulaenge = std::min<std::size_t>(ul, l.remaining());
                if (std::memcmp(daten.data() + inhalt + 4 + unter, "icon", 4) == 0 && frames.size() < kAnimaxframes)
                    frames.push_back({inhalt + 4 + l.position(), ulaenge});
                l.skip(ulaenge + (ulaenge & 1 && l.remaining() > ulaenge ? 1 : 0));
            }
        }
        r.seek(inhalt + kettenlaenge + ((kettenlaenge & 1) && inhalt + kettenlaenge < daten.size() ? 1 : 0));
    }
    if (frames.empty()) return false;
    std::size_t lesen = frames.size();
    if (kopfanzahl > 0) lesen = std::min<std::size_t>(lesen, kopfanzahl);

    Handle liste = nullptr;
    if (!Speicherhdlholen(liste, SInt32(sizeof(Filmframeeintrag) * lesen), 0, false, 0, 0, 0, modus)) return false;
    std::memset(*liste, 0, sizeof(Filmframeeintrag) * lesen);
    // The display rate is given in 1/60 s, frame delays in milliseconds.
    const SInt32 verzoegerung = rate > 0 ? SInt32(std::min<UInt32>(rate, 360000) * 50 / 3) : 100;
    const Str255 frameName("ani.ico");
    SInt32 gespeichert = 0;
    for (std::size_t i = 0; i < lesen; ++i) {
        Anibildfreigeben(bild);
        // Every frame is read as a file of its own, with the block's spare
        // zero bytes the readers expect behind it.
        std::vector<char> kopie(frames[i].laenge + 8192, 0);
        std::memcpy(kopie.data(), daten.data() + frames[i].anfang, frames[i].laenge);
        if (!Icoauspacken(bild, kopie.data(), SInt32(frames[i].laenge), frameName, modus, prozent, false, seite)) continue;
        Ptr palette = NewPtr(sizeof(RGBColor) * 256);
        if (!palette) {
            Anibildfreigeben(bild);
            continue;
        }
        std::memcpy(palette, bild->Bildpalette, sizeof(RGBColor) * 256);
        Filmframeeintrag f{};
        f.Framerect = PrvLongRect{0, 0, bild->Bildbreite, bild->Bildhoehe};
        f.Frametiefe = bild->Bildtiefe;
        f.Framegworld = bild->Bildgworld;
        f.Framefarbtabelle = bild->Bildfarbtabelle;
        f.Framepalette = reinterpret_cast<RGBColor*>(palette);
        f.Frameeigenefarbtabelle = false;
        f.Frameerzeugt = true;
        f.Frameverzoegerung = verzoegerung;
        reinterpret_cast<Filmframeeintrag*>(*liste)[gespeichert++] = f;
        bild->Bildgworld = nullptr;
        bild->Bildfarbtabelle = nullptr;
    }
    Anibildfreigeben(bild);
    std::vector<char> erstes(frames[0].laenge + 8192, 0);
    std::memcpy(erstes.data(), daten.data() + frames[0].anfang, frames[0].laenge);
    const bool ok = gespeichert > 0 &&
                    Icoauspacken(bild, erstes.data(), SInt32(frames[0].laenge), frameName, modus, prozent, false, seite);
    if (!ok) {
        auto* eintraege = reinterpret_cast<Filmframeeintrag*>(*liste);
        for (SInt32 i = 0; i < gespeichert; ++i) {
            PrvDisposeGWorld(&eintraege[i].Framegworld);
            PrvDisposeCTab(&eintraege[i].Framefarbtabelle);
            DisposePtr(reinterpret_cast<Ptr>(eintraege[i].Framepalette));
        }
        DisposeHandle(liste);
        return false;
    }
    SetHandleSize(liste, Size(sizeof(Filmframeeintrag) * std::size_t(gespeichert)));
    bild->Filmframes = liste;
    bild->Filmtyp = FourCC("GIFf");
    bild->Filmframeanzahl = gespeichert;
    bild->Filmaktuellesframe = 0;
    bild->Seitenindex = 0;
    bild->Seitenanzahl = 0;
    Stringholen(kStraniname, bild->Formatname);
    bild->Formatcode = FourCC(".ani");
    return true;
}
