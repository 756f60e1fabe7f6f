// The JPEG writer of save-format code 11: the policy above the encoding. It
// warns when a file-size target is set, searches the image size or the
// quality that meets the target (each trial a complete file in the temporary
// folder, deleted again), notes images whose colours JPEG cannot keep as
// they are, and writes the final file through Jpegmitmetadatenschreiben.
#include <algorithm>
#include <array>
#include <cmath>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "browser/BrowserNotes.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegWriterDetail.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RunState.h"
#include "foundation/TempFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr OSType kJpegFileType = FourCC("JPEG");
constexpr SInt16 kZieltext = 1262;       // program string: the size-target warning
constexpr SInt16 kSpeichernknopf = 675;  // its buttons
constexpr SInt16 kAbbrechenknopf = 674;
constexpr SInt16 kAntwortabbrechen = 2;
constexpr SInt16 kNotizfarben = 1;       // note: the colours are converted for JPEG
constexpr SInt64 kKilobyte = 1024;
constexpr SInt32 kKleinsteseite = 5;
constexpr SInt16 kMeldungkeinverlustlos = 440;  // message: lossless JPEG coding is not available

constexpr SInt32 kQualitaetstart = 100;
constexpr SInt32 kQualitaetschritt = 50;
constexpr SInt32 kZusatzversuche = 3;

// A pixel buffer of the shrinking search; disposed with its owner.
struct Puffer {
    GWorldPtr gw = nullptr;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    Puffer() = default;
    Puffer(const Puffer&) = delete;
    Puffer& operator=(const Puffer&) = delete;
    ~Puffer() { PrvDisposeGWorld(&gw); }
};

// The source (its breite x hoehe area) copied scaled into a new buffer of the
// given size with the image's depth and colour table.
bool Skalieren(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 neubreite, SInt32 neuhoehe,
               Puffer& ziel) {
    PrvDisposeGWorld(&ziel.gw);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    if (PrvNewGWorld(&ziel.gw, neubreite, neuhoehe, tiefe, tiefe <= 8 ? bild->Bildfarbtabelle : nullptr) != noErr ||
        !ziel.gw)
        return false;
    Rect von{}, nach{};
    PrvGetGWorldBounds(quelle, &von);
    von.right = static_cast<SInt16>(von.left + breite);
    von.bottom = static_cast<SInt16>(von.top + hoehe);
    PrvGetGWorldBounds(ziel.gw, &nach);
    Prvcopybitsgworldtogworld(quelle, ziel.gw, von, nach, ditherCopy, nullptr);
    ziel.breite = neubreite;
    ziel.hoehe = neuhoehe;
    return true;
}

// One trial file in the temporary folder: written, measured and deleted.
bool Versuchschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 modus,
                      Prozentdialogrec* prozent, const Speichereinstellungen& kopie, SInt64& laenge) {
    FSSpec versuch;
    const OSErr err = Gettemporaryspec(versuch, Str255("jpg"));
    if (err != noErr && err != fnfErr) return false;
    if (!Jpegmitmetadatenschreiben(bild, quelle, breite, hoehe, versuch, kJpegFileType, false, modus, prozent, kopie))
        return false;
    SInt32 daten = 0, resourcen = 0;
    const OSErr groesse = Getfilesizes(versuch, daten, resourcen);
    PrvDeleteFile(versuch);
    laenge = daten;
    return groesse == noErr;
}

bool Groesszielwarnung() {
    Str255 text, ja, nein;
    Stringholen(kZieltext, text);
    Stringholen(kSpeichernknopf, ja);
    Stringholen(kAbbrechenknopf, nein);
    return Mystandardalert(text, Str255(), ja, nein, Str255(), 1) != kAntwortabbrechen;
}

bool Farbenpassen(Bildrec* bild) {
    if (bild->Bildtiefe == 32) return true;
    return bild->Bildtiefe == 8 &&
           (Graustufenpalette(bild->Bildpalette, 8, false) || Graustufenpalette(bild->Bildpalette, 8, true));
}

}  // namespace

namespace pv::jpeg::detail {

Qualitaetsergebnis Qualitaetsuchen(SInt64 grenze, const Qualitaetsversuch& versuch) {
    Qualitaetsergebnis e;
    // What each quality gave: 0 not tried, 1 fitted, 2 too large.
    std::array<UInt8, kQualitaetstart + 1> versucht{};
    SInt32 q = kQualitaetstart, schritt = kQualitaetschritt, zusatz = kZusatzversuche;
    SInt32 beste = 0, letzte = kQualitaetstart;
    for (;;) {
        SInt64 laenge = 0;
        letzte = q;
        if (!versuch(q, laenge)) {
            e.fehler = true;
            break;
        }
        ++e.versuche;
        const bool passt = laenge <= grenze;
        versucht[std::size_t(q)] = passt ? 1 : 2;
        if (passt) beste = std::max(beste, q);
        if (schritt != 0) {
            q = passt ? q + schritt : q - schritt;
        } else {
            // Single steps only go down: a fitting file ends the search.
            if (passt) break;
            q -= 1;
            --zusatz;
        }
        schritt /= 2;
        q = std::max<SInt32>(q, 1);
        if (q > kQualitaetstart || (schritt == 0 && zusatz < 1)) break;
        if (versucht[std::size_t(q)] != 0) break;  // that file is known already
    }
    if (beste > 0) {
        e.qualitaet = beste;
        e.erreicht = true;
    } else {
        e.qualitaet = letzte;
    }
    return e;
}

Groessenergebnis Groessesuchen(SInt32 vollbreite, SInt32 vollhoehe, SInt64 grenze, const Groessenversuch& versuch) {
    Groessenergebnis e;
    double w = vollbreite, h = vollhoehe;
    double dw = w / 2, dh = h / 2;
    SInt32 bestebreite = 0, bestehoehe = 0;
    for (;;) {
        const SInt32 wi = std::max<SInt32>(1, SInt32(std::lround(w)));
        const SInt32 hi = std::max<SInt32>(1, SInt32(std::lround(h)));
        SInt64 laenge = 0;
        if (!versuch(wi, hi, laenge)) {
            e.fehler = true;
            break;
        }
        ++e.versuche;
        const bool passt = laenge <= grenze;
        if (passt && SInt64(wi) * hi > SInt64(bestebreite) * bestehoehe) {
            bestebreite = wi;
            bestehoehe = hi;
        }
        if (!passt) {
            w -= dw;
            h -= dh;
        } else if (wi < vollbreite) {
            w += dw;
            h += dh;
        } else {
            break;  // the full size fits
        }
        dw /= 2;
        dh /= 2;
        if (w < kKleinsteseite || h < kKleinsteseite) break;
        if (dw <= 1 || dh <= 1) {
            if (bestebreite == 0) {
                // Nothing tried fitted: the size the last step reached.
                bestebreite = SInt32(std::lround(w));
                bestehoehe = SInt32(std::lround(h));
            }
            break;
        }
    }
    if (bestebreite > 0) {
        e.ok = true;
        e.breite = bestebreite;
        e.hoehe = bestehoehe;
    }
    return e;
}

}  // namespace pv::jpeg::detail

bool Jfifeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, bool notiz,
                   bool fortschritt, SInt32 modus, Prozentdialogrec* prozent, const Str255& dateiname,
                   const Speichereinstellungen& einstellungen) {
    using namespace pv::jpeg::detail;
    if (!bild || !quelle) return false;
    const Parameterrec* p = &pv::prefs::Settings();
    const bool verkleinern = Speicherwort(einstellungen, kSpJpegverkleinern) != 0;
    const bool qualitaetsenken = Speicherwort(einstellungen, kSpJpegqualitaetsenken) != 0;
    if ((verkleinern || qualitaetsenken) && Modusnormal(modus) && p && p->Savejpeguncheckaftersave != 0 &&
        !Groesszielwarnung())
        return false;

    // The JPEG library here has no lossless process: such a save ends before
    // any trial, with the reason.
    const SInt32 kodierung =
        bild->Eigenejpegeinstellungen ? bild->Jpegkodierung : Speicherwort(einstellungen, kSpJpegkodierung);
    if (kodierung == kJpegVerlustlos) {
        if (fortschritt) ALRTOK(kMeldungkeinverlustlos, dateiname, Str255(), modus);
        return false;
    }

    Speichereinstellungen kopie = einstellungen;
    GWorldPtr schreibquelle = quelle;
    SInt32 schreibbreite = breite, schreibhoehe = hoehe;
    Puffer skaliert;

    const SInt64 verkleinerngrenze = SInt64(Speicherwort(einstellungen, kSpJpegverkleinerngrenze)) * kKilobyte;
    if (verkleinern && verkleinerngrenze > 0) {
        bild->Quellcodectyp = 0;
        Puffer versuch;
        const Groessenergebnis e = Groessesuchen(breite, hoehe, verkleinerngrenze, [&](SInt32 w, SInt32 h, SInt64& n) {
            if (w == breite && h == hoehe)
                return Versuchschreiben(bild, quelle, breite, hoehe, modus, prozent, kopie, n);
            return Skalieren(bild, quelle, breite, hoehe, w, h, versuch) &&
                   Versuchschreiben(bild, versuch.gw, w, h, modus, prozent, kopie, n);
        });
        if (e.ok && (e.breite != breite || e.hoehe != hoehe) &&
            Skalieren(bild, quelle, breite, hoehe, e.breite, e.hoehe, skaliert)) {
            schreibquelle = skaliert.gw;
            schreibbreite = e.breite;
            schreibhoehe = e.hoehe;
        }
    }

    const SInt64 qualitaetsgrenze = SInt64(Speicherwort(einstellungen, kSpJpegqualitaetsgrenze)) * kKilobyte;
    if (qualitaetsenken && qualitaetsgrenze > 0) {
        bild->Quellcodectyp = 0;
        const Qualitaetsergebnis e = Qualitaetsuchen(qualitaetsgrenze, [&](SInt32 q, SInt64& n) {
            bild->Eigenejpegeinstellungen = false;
            Speicherwortsetzen(kopie, kSpJpegqualitaet, q);
            return Versuchschreiben(bild, schreibquelle, schreibbreite, schreibhoehe, modus, prozent, kopie, n);
        });
        Speicherwortsetzen(kopie, kSpJpegqualitaet, e.qualitaet);
    }

    if (!Farbenpassen(bild) && notiz) Notealrtausfuehren(kNotizfarben, dateiname, modus);

    return Jpegmitmetadatenschreiben(bild, schreibquelle, schreibbreite, schreibhoehe, ziel, kJpegFileType,
                                     fortschritt, modus, prozent, kopie);
}
