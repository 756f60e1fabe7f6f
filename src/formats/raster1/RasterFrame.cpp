// The shared frame of the further raster formats: temporary copies, the
// reader's pixel buffer and the unit initialisers.
#include "formats/raster1/RasterFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/WholePicture.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/Bildrec.h"

namespace {

// Floyd-Steinberg error diffusion of a 32-bit buffer into a 1-bit buffer of
// the same size (a set bit is black); grey is (30 r + 59 g + 11 b) / 100.
void Rasterdiffusion(GWorldPtr farbig, GWorldPtr ziel, SInt32 breite, SInt32 hoehe) {
    // Errors are kept in sixteenths and shifted by one column: pixel x reads cell x + 1. The spare
    // cells at both ends take what falls off the left and right edges, so the loop needs no edge
    // tests.
    std::vector<SInt32> fehler(std::size_t(breite) + 2, 0), naechste(std::size_t(breite) + 2, 0);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* q = Zeilenanfang(farbig, y);
        UInt8* z = Zeilenanfang(ziel, y);
        std::fill(naechste.begin(), naechste.end(), 0);
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8* p = q + std::size_t(x) * 4;
            // Byte 0 of the pixel is skipped. The weights add up to 100, so grey stays within 0 to
            // 255.
            const SInt32 grau = (30 * p[1] + 59 * p[2] + 11 * p[3]) / 100;
            const SInt32 wert = grau + fehler[std::size_t(x) + 1] / 16;
            const bool schwarz = wert < 128;
            // With no carried error, grey 100 turns black and leaves a rest of 100; the right
            // neighbour then receives 700 sixteenths, which adds 43 to its grey. Grey 200 turns
            // white and leaves -55, which darkens its neighbours.
            const SInt32 rest = wert - (schwarz ? 0 : 255);
            // The bit is written either way, so the target needs no clearing first;
            // Tempbilderzeugen passes its new buffer in without erasing it.
            if (schwarz) z[x >> 3] |= UInt8(0x80 >> (x & 7));
            else z[x >> 3] &= UInt8(~(0x80 >> (x & 7)));
            fehler[std::size_t(x) + 2] += rest * 7;
            naechste[std::size_t(x)] += rest * 3;
            naechste[std::size_t(x) + 1] += rest * 5;
            naechste[std::size_t(x) + 2] += rest;
        }
        // The errors gathered for the row below become the current ones; the other vector is
        // zeroed at the top of the next pass.
        fehler.swap(naechste);
    }
}

// Each flag is set before its unit calls another initialiser. Macpaint_init and Unix_init call
// each other, so setting the flag after the call would make them recurse without end.
bool G_macpaintinit = false, G_unixinit = false, G_locrinit = false, G_pcxinit = false, G_calsinit = false;

}  // namespace

void Tempbilderzeugen(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 tiefe, GWorldPtr& temp,
                      bool& unveraendert) {
    // Both results are set before the first return, so a caller can test them whichever way the
    // function ends.
    temp = nullptr;
    unveraendert = false;
    if (!quelle || breite < 1 || hoehe < 1) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(quelle, &w, &h);
    const SInt16 quelltiefe = PrvGetPixelDepth(quelle);
    if (w == breite && h == hoehe && quelltiefe == tiefe) {
        unveraendert = true;
        return;
    }
    if (w < 1 || h < 1) return;
    CTabHandle tabelle = tiefe <= 8 ? GetCTable(SInt16(tiefe)) : nullptr;
    GWorldPtr neu = nullptr;
    const SInt32 err = PrvNewGWorld(&neu, breite, hoehe, SInt16(tiefe), tabelle);
    if (tabelle) DisposeCTable(tabelle);
    if (err != 0 || !neu) return;
    PrvLockGWorld(neu);
    // The source may arrive locked by the caller; its state is remembered so that only a lock
    // taken here is undone at the end.
    const bool wargesperrt = PrvIsGWorldLocked(quelle) != 0;
    if (!wargesperrt) PrvLockGWorld(quelle);

    // The picture's size: never enlarged; the target's own size when the
    // aspect ratios agree to the hundredth; else scaled to fit.
    SInt32 bw = w, bh = h;
    // Only a source smaller on both sides keeps its size: 100 x 50 in a 200 x 200 target stays 100
    // x 50 and lands at left 50, top 75.
    if (!(w < breite && h < hoehe)) {
        if (std::lround(100.0 * w / h) == std::lround(100.0 * breite / hoehe)) {
            bw = breite;
            bh = hoehe;
        } else {
            // At least one side is not smaller than the target here, so the factor is at most 1. A
            // 1000 x 500 source for 576 x 720 gives 0.576, hence 576 x 288 placed 216 rows down.
            const double f = std::min(double(breite) / w, double(hoehe) / h);
            // A very flat or narrow picture could round to a side of 0; at least one pixel is
            // kept.
            bw = std::max<SInt32>(1, SInt32(std::lround(w * f)));
            bh = std::max<SInt32>(1, SInt32(std::lround(h * f)));
        }
    }
    const SInt32 links = (breite - bw) / 2, oben = (hoehe - bh) / 2;
    Rect quellrect{}, zielrect{};
    PrvGetGWorldBounds(quelle, &quellrect);
    Rect zielbounds{};
    PrvGetGWorldBounds(neu, &zielbounds);
    SetRect(&zielrect, short(zielbounds.left + links), short(zielbounds.top + oben),
            short(zielbounds.left + links + bw), short(zielbounds.top + oben + bh));

    // Both branches below change the current port, so it is saved here and restored after them on
    // every path.
    GWorldRetten();
    if (tiefe == 1 && quelltiefe != 1) {
        // Colours and greys become black and white by error diffusion of
        // the scaled picture.
        GWorldPtr farbig = nullptr;
        if (PrvNewGWorld(&farbig, breite, hoehe, 32, nullptr) == 0 && farbig) {
            PrvLockGWorld(farbig);
            PrvSetGWorld(farbig);
            PrvEraseWhiteGWorld(farbig);
            Prvcopybitsgworldtogworld(quelle, farbig, quellrect, zielrect, srcCopy, nullptr);
            // The diffusion reads pixels straight from memory, so the 32-bit copy is first brought
            // to the target's exact size, white margins included. Both buffers must be locked
            // while it runs.
            Rasterdiffusion(farbig, neu, breite, hoehe);
            PrvUnlockGWorld(farbig);
            PrvDisposeGWorld(&farbig);
        } else {
            // No early return is possible here: the port and the source's lock still have to be
            // put back below.
            PrvUnlockGWorld(neu);
            PrvDisposeGWorld(&neu);
        }
    } else {
        PrvSetGWorld(neu);
        PrvEraseWhiteGWorld(neu);
        Prvcopybitsgworldtogworld(quelle, neu, quellrect, zielrect, SInt16(srcCopy | ditherCopy), nullptr);
    }
    GWorldRestaurieren();
    if (!wargesperrt) PrvUnlockGWorld(quelle);
    temp = neu;
}

void Tempbildfreigeben(GWorldPtr temp) {
    if (temp) PrvDisposeGWorld(&temp);
}

void Macpaint_init() {
    if (G_macpaintinit) return;
    G_macpaintinit = true;
    Unix_init();
}

void Unix_init() {
    if (G_unixinit) return;
    G_unixinit = true;
    Macpaint_init();
}

void Locr_init() {
    if (G_locrinit) return;
    G_locrinit = true;
    Unix_init();
}

void Pcx_init() {
    if (G_pcxinit) return;
    G_pcxinit = true;
}

void Cals_init() {
    if (G_calsinit) return;
    G_calsinit = true;
}

namespace pv::raster {

bool Groesseerlaubt(SInt64 breite, SInt64 hoehe) {
    if (breite < 1 || hoehe < 1) return false;
    if (breite > kPrvMaxGWorldSide || hoehe > kPrvMaxGWorldSide) {
        // For the words of the refusal: the side the file claims.
        pv::graphics::NotePictureSides(breite, hoehe, kPrvMaxGWorldSide);
        return false;
    }
    return !pv::graphics::PictureTooLarge(breite, hoehe);
}

bool Bildpufferanlegen(Bildrec* bild, const Str255& name, SInt32 modus) {
    // Checked before any allocation, so a header with absurd sides costs no memory.
    if (!Groesseerlaubt(bild->Bildbreite, bild->Bildhoehe)) {
        Systemalrtausfuehren(memFullErr, name, modus);
        return false;
    }
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe,
                                           SInt16(bild->Bildtiefe), bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != 0 || !bild->Bildgworld) {
        // A missing buffer without an error code is reported as lack of memory, so the alert never
        // carries the code 0.
        Systemalrtausfuehren(SInt16(err != 0 ? err : memFullErr), name, modus);
        // Both are released because the colour table may exist although the buffer does not.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    // The pixels of a new buffer are zero already (and, for a large one, not
    // yet resident: touching them all here would hold the whole image beside
    // the whole file).
    PrvLockGWorld(bild->Bildgworld);
    return true;
}

void Bildpufferverwerfen(Bildrec* bild) {
    if (bild->Bildgworld) PrvUnlockGWorld(bild->Bildgworld);
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
}

bool Lesenbeenden(Bildrec* bild, bool stopp, bool& abgebrochen) {
    Zaehler_stoppen(bild);
    if (stopp) {
        Bildpufferverwerfen(bild);
        abgebrochen = true;
        return false;
    }
    PrvUnlockGWorld(bild->Bildgworld);
    return true;
}

bool Lesenfertig(Bildrec* bild, const Str255& name, OSType code) {
    PrvUnlockGWorld(bild->Bildgworld);
    bild->Formatname = name;
    bild->Formatcode = code;
    Zaehler_stoppen(bild);
    return true;
}

void Beschaedigtmelden(SInt32 modus) {
    constexpr SInt16 kRasterFrameMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
    // The name may be absent when no file is registered as loading; the message then gets an empty
    // one.
    const Str255* datei = pv::alerts::ScopedLoadingFile::Current();
    ALRTOK(kRasterFrameMeldungbeschaedigt, datei ? *datei : Str255(), Str255(), modus);
    pv::reading::NotePartPicture();
}

void Vollstaendigkeitmelden(bool beschaedigt, SInt32 modus) {
    if (beschaedigt) Beschaedigtmelden(modus);
    else pv::reading::NoteWholePicture();
}

bool Datenreichen(SInt64 reihenbytes, SInt64 reihen, SInt64 vorhanden, SInt32 modus) {
    constexpr __int128 kSpielraum = __int128(64) << 20;
    // The product of two 64-bit values can exceed 64 bits, hence the 128-bit arithmetic. Negative
    // counts are taken as 0.
    const __int128 noetig = __int128(std::max<SInt64>(reihenbytes, 0)) * std::max<SInt64>(reihen, 0);
    // Example: 100000 rows of 30000 bytes need 3000000000 bytes. With 1000000000 present the limit
    // is 2067108864 and the picture is refused; with 1500000000 it passes. A picture needing 64
    // MiB or less passes whatever the data holds.
    if (noetig <= __int128(std::max<SInt64>(vorhanden, 0)) * 2 + kSpielraum) return true;
    Uebergrossmelden(modus);
    return false;
}

void Uebergrossmelden(SInt32 modus) {
    // Nothing is shown of such a file: the message says why it is refused.
    constexpr SInt16 kRasterFrameMeldunggrund = 1922;  // list 400: "The file # cannot be read: #"
    const Str255* datei = pv::alerts::ScopedLoadingFile::Current();
    ALRTOK(kRasterFrameMeldunggrund, datei ? *datei : Str255(),
           Str255("it is damaged: its header claims a picture far larger than its data can hold"), modus);
}

std::string_view Textzeile(const UInt8* daten, SInt32 laenge, SInt32& pos) {
    const SInt32 anfang = pos;
    while (pos < laenge && daten[pos] != 10 && daten[pos] != 13) ++pos;
    // The view points into the data and is valid only as long as that buffer lives.
    const std::string_view zeile(reinterpret_cast<const char*>(daten) + anfang, std::size_t(pos - anfang));
    // Just one line end byte is passed over, so a CR LF pair yields an extra empty line: "a", CR,
    // LF, "b" reads as "a", "" and "b". Callers have to tolerate empty lines.
    if (pos < laenge) ++pos;
    return zeile;
}

SInt64 Dezimalzahl(std::string_view text, std::size_t& i) {
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) minus = text[i++] == '-';
    SInt64 wert = 0;
    // The value is capped after each digit, so the next multiplication by ten cannot overflow 64
    // bits. Text without digits gives 0; a caller can tell that only from how far the index moved.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        wert = std::min<SInt64>(wert * 10 + (text[i] - '0'), 0x7FFFFFFF);
    return minus ? -wert : wert;
}

bool Zeilefertig(Prozentdialogrec* prozent, SInt32 zeile, SInt32 hoehe) {
    if (!prozent || hoehe < 1) return false;
    const SInt64 jetzt = (SInt64(zeile) + 1) * 100 / hoehe;
    // For 1000 rows, row 9 moves the figure from 0 to 1 and is shown, while rows 10 to 18 return
    // at once. Stop is therefore noticed only when the percentage changes.
    if (zeile + 1 < hoehe && jetzt == SInt64(zeile) * 100 / hoehe) return false;
    bool stopp = false;
    Prozentzahlsetzenmitabbrechen(prozent, SInt16(jetzt), true, stopp);
    return stopp;
}

void Schreibpuffer::Bytes(const void* daten, std::size_t n) {
    const UInt8* p = static_cast<const UInt8*>(daten);
    puffer_.insert(puffer_.end(), p, p + n);
    // The whole piece is appended first, so one large call can write a block longer than kBlock.
    if (puffer_.size() >= kBlock) Leeren();
}

bool Schreibpuffer::Leeren() {
    if (ok_ && !puffer_.empty()) ok_ = Blockschreiben(datei_, SInt32(puffer_.size()), puffer_.data(), modus_);
    // Emptied after a failure too, so a writer that carries on does not pile up memory. There is
    // no flush on destruction: the last partial block needs a final call of Leeren.
    puffer_.clear();
    return ok_;
}

void Eingaberueckgabe::Verbraucht(SInt64 ende) {
    constexpr SInt64 kSchritt = SInt64(4) << 20;
    // Everything before bis_ has been dealt with already. Steps under 4 MiB are left to add up,
    // because bis_ moves only when a range is really given back.
    if (!block_ || ende - bis_ < kSchritt) return;
    pv::memory::DiscardPtrRange(block_, Size(bis_), Size(ende - bis_));
    bis_ = ende;
}

bool Dateiabschliessen(SInt16 datei, bool ok, const FSSpec& ziel, SInt32 modus) {
    if (!ok) {
        // Schreibpuffer must be emptied before this function runs, and its result belongs in the
        // flag passed as ok.
        pv::io::AbandonFile(datei);
        return false;
    }
    const OSErr err = Dateischliessen(datei);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(ziel.name), modus);
        return false;
    }
    return true;
}

}  // namespace pv::raster
