// RIFF raster reader, and the Sketch entry that recognises but never reads.

#include "formats/core/Riff.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kMeldungriffart = 2;           // list 400: the file's kind of image is not read
constexpr SInt16 kRiffMeldungbeschaedigt = 122;  // list 400: damaged, only what could be read is shown
constexpr SInt16 kStringriffformat = 206;       // format name
constexpr SInt16 kStringriffprozent = 214;      // progress title
constexpr OSType kRiffcode = FourCC("RIFF");

// Row record kinds of planes stored as records.
enum : UInt8 {
    kRecorddifferenzen = 0,  // bit-coded differences
    kRecordroh = 1,          // the samples themselves
    kRecordlauflaenge = 2,   // literal and repeat runs
};

// The pixel bytes of one plane in a locked pixel buffer: byte `zielbyte` of
// every pixel.
struct Ebenenziel {
    UInt8* basis;
    SInt32 zeilenbytes;
    SInt32 bytespropixel;
    SInt32 zielbyte;
    UInt8& at(SInt32 x, SInt32 y) const {
        return basis[Size(y) * zeilenbytes + Size(x) * bytespropixel + zielbyte];
    }
};

void RiffFortschritt(Prozentdialogrec* prozent, SInt16 von, SInt16 bis, SInt32 zeile, SInt32 hoehe) {
    if (!prozent) return;
    ProzentZahlSetzen(prozent, von + SInt32(bis - von) * (zeile + 1) / hoehe);
}

// One row record of a known type: pixels 1 to width - 1 from the payload
// that starts at `nutzdaten` (pixel 0 is the record's first sample).
void Zeilerecordlesen(const Ebenenziel& ziel, SInt32 y, SInt32 breite, UInt8 typ, UInt16 laenge,
                      const UInt8* datei, SInt32 dateilaenge, SInt32 nutzdaten) {
    const UInt8* daten = datei + nutzdaten;
    const SInt32 rest = dateilaenge - nutzdaten;  // bytes of the file from the payload on
    switch (typ) {
        case kRecordroh: {
            const SInt32 anzahl = std::min<SInt32>({laenge, breite - 1, rest});
            for (SInt32 i = 0; i < anzahl; ++i) ziel.at(1 + i, y) = daten[i];
            return;
        }
        case kRecorddifferenzen: {
            SInt32 bitpos = 0;
            for (SInt32 x = 1; x < breite; ++x) {
                UInt8 wert = 0;
                Differenzholen(daten, rest, wert, bitpos);
                ziel.at(x, y) = wert;
            }
            return;
        }
        case kRecordlauflaenge: {
            pv::bytes::ByteReader leser(daten, std::size_t(std::max<SInt32>(rest, 0)));
            SInt32 x = 1;
            while (x < breite && leser.has(2)) {
                const UInt8 kennung = leser.u8();
                const UInt8 anzahl = leser.u8();
                if (kennung == 0) {
                    for (UInt8 i = 0; i < anzahl && leser.has(1); ++i) {
                        const UInt8 wert = leser.u8();
                        if (x < breite) ziel.at(x++, y) = wert;
                    }
                } else if (kennung == 1) {
                    if (!leser.has(1)) break;
                    const UInt8 wert = leser.u8();
                    for (UInt8 i = 0; i < anzahl && x < breite; ++i) ziel.at(x++, y) = wert;
                } else {
                    break;  // any other flag ends the row
                }
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

bool Riffkopflesen(pv::bytes::ByteReader& leser, Riffkopf& kopf) {
    kopf.version = leser.u32be();
    kopf.hoehe = leser.u16be();
    kopf.breite = leser.u16be();
    kopf.speicherung = leser.u16be();
    kopf.art = leser.u16be();
    kopf.graustufen = leser.u16be();
    for (UInt32& offset : kopf.ebenenoffset) offset = leser.u32be();
    return leser.ok();
}

bool Riffkopfgueltig(const Riffkopf& kopf) {
    const bool version = kopf.version == 0x10000 || kopf.version == 0x11000 || kopf.version == 0x20000;
    return version && kopf.hoehe >= 1 && kopf.hoehe <= kRiffmaxseite && kopf.breite >= 1 &&
           kopf.breite <= kRiffmaxseite && kopf.speicherung < 4;
}

Boolean Differenzholen(const UInt8* daten, SInt32 laenge, UInt8& wert, SInt32& bitpos) {
    bool vollstaendig = true;
    auto bit = [&]() -> UInt8 {
        const SInt32 index = bitpos >> 3;
        const SInt32 stelle = bitpos & 7;
        ++bitpos;
        if (!daten || index >= laenge) {
            vollstaendig = false;
            return 0;
        }
        return (daten[index] >> (7 - stelle)) & 1;
    };
    SInt32 einsen = 0;
    while (einsen < 8 && bit() == 1) ++einsen;
    if (einsen == 0) {
        wert = 0;
    } else if (einsen < 8) {
        // The 0 that ended the run is read; the sign bit follows.
        const bool negativ = bit() == 1;
        wert = UInt8(negativ ? 256 - einsen : einsen);
    } else {
        UInt8 byte = 0;
        for (int i = 0; i < 8; ++i) byte = UInt8((byte << 1) | bit());
        wert = byte;
    }
    return vollstaendig;
}

Boolean Ebeneentpacken(Bildrec* bild, SInt16 ebene, SInt16 zielbyte, SInt16 prozentvon, SInt16 prozentbis,
                       const char* puffer, SInt32 laenge, const Riffkopf& kopf, bool ungepackt,
                       SInt16 bytespropixel, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !bild->Bildgworld || !puffer || laenge <= 0 || ebene < 0 || ebene > 2 || bytespropixel < 1 ||
        zielbyte < 0 || zielbyte >= bytespropixel)
        return false;
    const SInt32 breite = kopf.breite, hoehe = kopf.hoehe;
    SInt32 gworldbreite = 0, gworldhoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &gworldbreite, &gworldhoehe);
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    // The plane must fit the buffer it is decoded into.
    if (breite < 1 || hoehe < 1 || breite > gworldbreite || hoehe > gworldhoehe ||
        Size(breite) * bytespropixel > zeilenbytes)
        return false;
    const Ebenenziel ziel{reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld)), zeilenbytes, bytespropixel,
                          zielbyte};
    if (!ziel.basis) return false;
    const auto* datei = reinterpret_cast<const UInt8*>(puffer);
    const UInt32 start = kopf.ebenenoffset[ebene];

    if (ungepackt) {
        // Width bytes per row, rows one after the other; bytes past the end
        // of the file leave their pixels as they are.
        if (start >= UInt32(laenge)) return false;
        const SInt64 vorhanden = SInt64(laenge) - start;
        for (SInt32 y = 0; y < hoehe; ++y) {
            const SInt64 zeilenstart = SInt64(y) * breite;
            if (zeilenstart >= vorhanden) return false;
            const SInt32 anzahl = SInt32(std::min<SInt64>(breite, vorhanden - zeilenstart));
            const UInt8* quelle = datei + start + zeilenstart;
            for (SInt32 x = 0; x < anzahl; ++x) ziel.at(x, y) = quelle[x];
            RiffFortschritt(prozent, prozentvon, prozentbis, y, hoehe);
            if (anzahl < breite) return false;
        }
        return true;
    }

    // One record per row: type, first sample, 16-bit length L and L bytes of
    // payload, padded to an even length; the next record follows.
    bool vollstaendig = true;
    SInt32 zeilen = 0;  // rows decoded
    SInt64 pos = start;
    for (SInt32 y = 0; y < hoehe; ++y) {
        if (pos + 4 > laenge) {
            vollstaendig = false;
            break;
        }
        const UInt8 typ = datei[pos];
        const UInt8 erstes = datei[pos + 1];
        const UInt16 recordlaenge = UInt16((datei[pos + 2] << 8) | datei[pos + 3]);
        if (typ != kRecorddifferenzen && typ != kRecordroh && typ != kRecordlauflaenge) {
            vollstaendig = false;
            break;
        }
        ziel.at(0, y) = erstes;
        // A record whose payload runs past the end of the file.
        if (pos + 4 + recordlaenge > laenge) vollstaendig = false;
        Zeilerecordlesen(ziel, y, breite, typ, recordlaenge, datei, laenge, SInt32(pos + 4));
        ++zeilen;
        pos += 4 + recordlaenge + (recordlaenge & 1);
        RiffFortschritt(prozent, prozentvon, prozentbis, y, hoehe);
    }

    // Differences into samples (modulo 256): down each column first, then
    // along each row. Rows the records did not reach stay as they were.
    for (SInt32 y = 1; y < zeilen; ++y)
        for (SInt32 x = 0; x < breite; ++x) ziel.at(x, y) = UInt8(ziel.at(x, y) + ziel.at(x, y - 1));
    for (SInt32 y = 0; y < zeilen; ++y)
        for (SInt32 x = 1; x < breite; ++x) ziel.at(x, y) = UInt8(ziel.at(x, y) + ziel.at(x - 1, y));
    return vollstaendig;
}

Boolean Riffauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, OSType dateityp,
                      SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "RIF" || endung == "RIFF" || dateityp == kRiffcode)) return false;

    pv::bytes::ByteReader leser(puffer, std::size_t(laenge));
    Riffkopf kopf;
    if (!Riffkopflesen(leser, kopf) || !Riffkopfgueltig(kopf)) return false;
    if (kopf.art != 0 && kopf.art != 2) {
        ALRTOK(kMeldungriffart, dateiname, Str255(), modus);
        return false;
    }
    const bool grau = kopf.art == 0;

    Infotitelausgebennr(prozent, kStringriffprozent);
    Zaehler_starten(bild);
    bild->Bildbreite = kopf.breite;
    bild->Bildhoehe = kopf.hoehe;
    bild->Bildtiefe = grau ? 8 : 32;
    Stringholen(kStringriffformat, bild->Formatname);
    bild->Formatcode = kRiffcode;

    if (grau) {
        // Entry 0 is the lightest grey; entries past the ramp are black.
        const SInt32 stufen = kopf.graustufen;
        for (SInt32 i = 0; i < 256; ++i) {
            const UInt8 grauwert = i < stufen ? UInt8((stufen - 1 - i) * 255 / stufen) : 0;
            Rgb8bitsetzen(bild->Bildpalette[i], grauwert, grauwert, grauwert);
        }
    }

    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, kopf.breite, kopf.hoehe, SInt16(bild->Bildtiefe),
                                           bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    const bool ungepackt = (kopf.speicherung & 1) != 0;
    // A plane that stops early leaves its remaining rows blank; the image
    // is delivered all the same, and the user is told.
    bool ganz = true;
    if (grau) {
        ganz = Ebeneentpacken(bild, 0, 0, 0, 100, puffer, laenge, kopf, ungepackt, 1, modus, prozent);
    } else {
        ganz = Ebeneentpacken(bild, 0, 1, 0, 33, puffer, laenge, kopf, ungepackt, 4, modus, prozent);
        ganz = Ebeneentpacken(bild, 1, 2, 33, 66, puffer, laenge, kopf, ungepackt, 4, modus, prozent) && ganz;
        ganz = Ebeneentpacken(bild, 2, 3, 66, 100, puffer, laenge, kopf, ungepackt, 4, modus, prozent) && ganz;
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    if (!ganz) ALRTOK(kRiffMeldungbeschaedigt, dateiname, Str255(), modus);
    return true;
}

Boolean Sketchauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    // The header words are looked at, but Sketch files are not read.
    pv::bytes::ByteReader leser(puffer, puffer && laenge > 0 ? std::size_t(laenge) : 0);
    UInt32 kopf[4];
    for (UInt32& wort : kopf) wort = leser.u32be();
    (void)kopf;
    return false;
}
