// The FITS reader and writer.
//
// The reader maps the samples of the first plane onto 8-bit grey with an
// automatic display range (mean and deviation of every n-th sample, or their
// extremes), which the user may change in the scale dialog; further planes
// become frames. The samples are read big-endian straight from the file's
// bytes and never swapped in place; only for the scale dialog, whose
// histogram and preview work on host-order samples, is the first plane
// copied. Once the first plane is converted (the point of no return), its
// bytes are given back to the system as the BMP reader gives back its rows. The
// file's first row is the picture's bottom row. BITPIX 64 is read as signed
// 64-bit integers, -16 as unsigned 16-bit samples.
//
// The writer stores 8-bit grey as 16-bit samples (BSCALE 1, BZERO 0) under a
// 2,880-byte header, the bottom row first, padded with zero bytes to a
// multiple of 2,880.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/RawSamples.h"
#include "formats/raster1/ScientificFormats.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/GreyCopy.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"

namespace {

constexpr SInt16 kStrfitslesen = 320;
constexpr SInt16 kStrfitsformat = 321;
constexpr SInt16 kStrfitsschreiben = 997;
constexpr OSType kFitscodetyp = FourCC("FITS");
constexpr SInt32 kFitsblock = 2880;
constexpr SInt32 kFitskarte = 80;
constexpr SInt32 kFitsframeverzoegerung = 500;

// Bytes of one sample of the file's BITPIX (64 included).
SInt32 Fitsbytes(SInt32 bitpix) { return bitpix == 64 ? 8 : Fitssamplebytes(bitpix); }

// Sample i of big-endian file data.
double Fitsdateisample(const UInt8* p, SInt32 bitpix, SInt64 i) {
    using namespace pv::raster1;
    switch (bitpix) {
        case 8: return p[i];
        case 16: return SInt16(RohU16(p + 2 * i, false));
        case -16: return RohU16(p + 2 * i, false);
        case 32: return SInt32(RohU32(p + 4 * i, false));
        case -32: return RohF32(p + 4 * i, false);
        case 64: return double(SInt64(RohU64(p + 8 * i, false)));
        case -64: return RohF64(p + 8 * i, false);
        default: return 0.0;
    }
}

bool Fitszaehlt(SInt32 bitpix, double v) {
    if (bitpix == -32) return std::fpclassify(float(v)) == FP_NORMAL;
    if (bitpix == -64) return std::fpclassify(v) == FP_NORMAL;
    return true;
}

SInt32 Fitsganzzahl(const Str255& s) {
    const std::string t = s.str();
    char* ende = nullptr;
    const long v = std::strtol(t.c_str(), &ende, 10);
    return SInt32(std::clamp<long>(v, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max()));
}

// The display range over every n-th sample of the first plane.
void Fitsbereich(const UInt8* daten, SInt64 verfuegbar, SInt32 bitpix, SInt64 anzahl, double& tief, double& hoch) {
    const Parameterrec& p = pv::prefs::Settings();
    const SInt64 schritt = std::max<SInt32>(1, p.Openfitspoints);
    const SInt32 bytes = Fitsbytes(bitpix);
    const SInt64 n = std::min<SInt64>(anzahl, bytes > 0 ? verfuegbar / bytes : 0);
    tief = std::numeric_limits<double>::infinity();
    hoch = -std::numeric_limits<double>::infinity();
    double summe = 0;
    SInt64 gezaehlt = 0;
    for (SInt64 i = 0; i < n; i += schritt) {
        const double v = Fitsdateisample(daten, bitpix, i);
        if (!Fitszaehlt(bitpix, v)) continue;
        tief = std::min(tief, v);
        hoch = std::max(hoch, v);
        summe += v;
        ++gezaehlt;
    }
    if (!p.Openfitsusesstatistic || gezaehlt == 0) return;
    const double mittel = summe / double(gezaehlt);
    double quadrate = 0;
    for (SInt64 i = 0; i < n; i += schritt) {
        const double v = Fitsdateisample(daten, bitpix, i);
        if (Fitszaehlt(bitpix, v)) quadrate += (v - mittel) * (v - mittel);
    }
    const double abweichung = std::sqrt(quadrate / double(gezaehlt));
    tief = mittel - double(p.Openfitsmin) / 65536.0 * abweichung;
    hoch = mittel + double(p.Openfitsmax) / 65536.0 * abweichung;
}

UInt8 Fitspixel(double v, double offset, double skala) {
    const double w = std::round(v * skala + offset);
    return std::isfinite(w) ? UInt8(std::clamp(w, 0.0, 255.0)) : 0;
}

// Converts one plane of big-endian samples into the 8-bit buffer, the file's
// first row at the bottom; samples beyond `verfuegbar` bytes count as 0.
//
// With `graukopie` the 16-bit samples (BITPIX 16) also go into it, shifted
// to unsigned, in the picture's row order. With `rueckgabe` (the caller's
// block and the data's offset in it) the bytes of the rows converted are
// given back to the system every few MiB: after this pass nothing reads
// them again (see the BMP reader); only page-backed blocks are affected.
void Fitsebeneumrechnen(const UInt8* daten, SInt64 verfuegbar, SInt32 bitpix, SInt32 breite, SInt32 hoehe,
                        double offset, double skala, GWorldPtr ziel, bool& abgebrochen, Prozentdialogrec* prozent,
                        UInt16* graukopie = nullptr, Ptr rueckgabe = nullptr, SInt64 rueckgabeab = 0) {
    constexpr SInt64 kFitsrueckgabeschritt = SInt64(4) << 20;
    SInt64 zurueck = 0;  // bytes of the data given back so far
    const SInt32 bytes = Fitsbytes(bitpix);
    std::vector<UInt8> tabelle;
    if (bitpix == 8 || bitpix == 16 || bitpix == -16) {
        tabelle.resize(bitpix == 8 ? 256 : 65536);
        for (std::size_t k = 0; k < tabelle.size(); ++k) {
            const double v = bitpix == 16 ? double(SInt16(UInt16(k))) : double(k);
            tabelle[k] = Fitspixel(v, offset, skala);
        }
    }
    const UInt8 nullpixel = Fitspixel(0.0, offset, skala);
    pv::bridges::GWorldLock sperre(ziel);
    for (SInt32 y = 0; y < hoehe && !abgebrochen; ++y) {
        UInt8* z = Zeilenanfang(ziel, hoehe - 1 - y);
        const SInt64 anfang = SInt64(y) * breite;
        const SInt64 ganz = std::clamp<SInt64>(verfuegbar / bytes - anfang, 0, breite);
        if (bitpix == 8) {
            for (SInt64 x = 0; x < ganz; ++x) z[x] = tabelle[daten[anfang + x]];
        } else if (!tabelle.empty()) {
            const UInt8* q = daten + 2 * anfang;
            for (SInt64 x = 0; x < ganz; ++x) z[x] = tabelle[(UInt32(q[2 * x]) << 8) | q[2 * x + 1]];
        } else {
            for (SInt64 x = 0; x < ganz; ++x) z[x] = Fitspixel(Fitsdateisample(daten, bitpix, anfang + x), offset, skala);
        }
        for (SInt64 x = ganz; x < breite; ++x) z[x] = nullpixel;
        if (graukopie) {
            UInt16* g = graukopie + SInt64(hoehe - 1 - y) * breite;
            const UInt8* q = daten + 2 * anfang;
            for (SInt64 x = 0; x < ganz; ++x) g[x] = UInt16(((UInt32(q[2 * x]) << 8) | q[2 * x + 1]) ^ 0x8000u);
            for (SInt64 x = ganz; x < breite; ++x) g[x] = 0x8000;
        }
        if (rueckgabe) {
            const SInt64 verbraucht = std::min<SInt64>((anfang + breite) * bytes, verfuegbar);
            if (verbraucht - zurueck >= kFitsrueckgabeschritt || y == hoehe - 1) {
                pv::memory::DiscardPtrRange(rueckgabe, Size(rueckgabeab + zurueck), Size(verbraucht - zurueck));
                zurueck = verbraucht;
            }
        }
        if (prozent && (y & 63) == 63)
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, abgebrochen);
    }
}

// A host-order copy of the first plane for the scale dialog (BITPIX 64 as
// doubles); empty when memory is short.
std::vector<UInt8> Fitshostkopie(const UInt8* daten, SInt64 verfuegbar, SInt32 bitpix, SInt64 anzahl,
                                 SInt32& kopiebitpix) {
    const SInt32 bytes = Fitsbytes(bitpix);
    const SInt64 n = std::min<SInt64>(anzahl, bytes > 0 ? verfuegbar / bytes : 0);
    kopiebitpix = bitpix == 64 ? -64 : bitpix;
    std::vector<UInt8> kopie;
    try {
        kopie.resize(std::size_t(n * bytes));
    } catch (...) {
        return {};
    }
    for (SInt64 i = 0; i < n; ++i) {
        const double v = Fitsdateisample(daten, bitpix, i);
        UInt8* z = kopie.data() + i * bytes;
        switch (kopiebitpix) {
            case 8: z[0] = UInt8(v); break;
            case 16: {
                const SInt16 s = SInt16(v);
                std::memcpy(z, &s, 2);
                break;
            }
            case -16: {
                const UInt16 s = UInt16(v);
                std::memcpy(z, &s, 2);
                break;
            }
            case 32: {
                const SInt32 s = SInt32(v);
                std::memcpy(z, &s, 4);
                break;
            }
            case -32: {
                const float f = float(v);
                std::memcpy(z, &f, 4);
                break;
            }
            default: std::memcpy(z, &v, 8); break;
        }
    }
    return kopie;
}

// Room for the 16-bit samples behind the grey pixels (BITPIX 16), so that
// levels work on them at full precision; nil when memory is short.
Handle Fitsgraukopieanlegen(SInt32 breite, SInt32 hoehe, SInt32 modus) {
    Handle h = nullptr;
    const SInt64 groesse = SInt64(breite) * hoehe * 2;
    if (groesse > 0x7FFFFFFF || !Speicherhdlholen(h, SInt32(groesse), 0, false, breite, hoehe, 16, modus)) return nullptr;
    return h;
}

void Fitsaufraeumen(Bildrec* bild) {
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    Zaehler_stoppen(bild);
}

// FITS header text: printable ASCII only, quotes doubled.
std::string Fitstext(std::string_view s, std::size_t hoechstens) {
    std::string t;
    for (char c : s) {
        if (t.size() >= hoechstens) break;
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) {
            t += '_';
        } else if (c == '\'') {
            if (t.size() + 2 > hoechstens) break;
            t += "''";
        } else {
            t += c;
        }
    }
    return t;
}

// The cards of one header (primary or extension) that say where its data
// end, read from `position` up to the block that holds END; `position` then
// stands at the data.
struct Fitskopfumriss {
    bool ende = false;
    bool bilderweiterung = false;  // XTENSION = 'IMAGE'
    SInt32 naxis = 0;
    SInt64 datenbytes = 0;
};

Fitskopfumriss Fitskopfumrisslesen(const UInt8* daten, SInt64& position, SInt64 laenge) {
    Fitskopfumriss u;
    SInt32 bitpix = 0;
    SInt64 pcount = 0, gcount = 1, produkt = 1;
    bool achsen = false;
    while (!u.ende && position + kFitsblock <= laenge) {
        for (SInt32 k = 0; k < 36 && !u.ende; ++k) {
            const UInt8* karte = daten + position + SInt64(k) * kFitskarte;
            Str255 wert;
            if (Fitsschluesselpruefen("END", karte, wert)) {
                u.ende = true;
            } else if (Fitsschluesselpruefen("XTENSION", karte, wert)) {
                u.bilderweiterung = wert.str().rfind("'IMAGE", 0) == 0;
            } else if (Fitsschluesselpruefen("BITPIX", karte, wert)) {
                bitpix = Fitsganzzahl(wert);
            } else if (Fitsschluesselpruefen("PCOUNT", karte, wert)) {
                pcount = std::max<SInt64>(0, Fitsganzzahl(wert));
            } else if (Fitsschluesselpruefen("GCOUNT", karte, wert)) {
                gcount = std::max<SInt64>(0, Fitsganzzahl(wert));
            } else if (std::memcmp(karte, "NAXIS", 5) == 0) {
                if (Fitsschluesselpruefen("NAXIS", karte, wert)) {
                    u.naxis = Fitsganzzahl(wert);
                } else if (karte[5] >= '1' && karte[5] <= '9') {
                    // NAXISn: the product of the axes, held below the data's length
                    const std::string schluessel(reinterpret_cast<const char*>(karte), 8);
                    const std::string name = schluessel.substr(0, schluessel.find(' '));
                    if (Fitsschluesselpruefen(name.c_str(), karte, wert)) {
                        produkt = std::min<SInt64>(produkt * std::max<SInt64>(0, Fitsganzzahl(wert)), laenge + 1);
                        achsen = true;
                    }
                }
            }
        }
        position += kFitsblock;
    }
    if (u.naxis > 0 && achsen) {
        const SInt64 werte = std::min<SInt64>((pcount + produkt) * gcount, laenge + 1);
        u.datenbytes = std::min<SInt64>(werte * (std::abs(bitpix) / 8), laenge + 1);
    }
    return u;
}

}  // namespace

bool Fitsschluesselpruefen(const char* schluessel, const UInt8* karte, Str255& wert) {
    wert.clear();
    const std::size_t n = std::strlen(schluessel);
    if (n > 8 || std::memcmp(karte, schluessel, n) != 0) return false;
    if (n < kFitskarte && karte[n] != ' ' && karte[n] != '=') return false;
    std::size_t i = n;
    while (i < 79 && (karte[i] == ' ' || karte[i] == '=')) ++i;
    while (i < 79 && karte[i] != ' ' && karte[i] != '=') wert.append(char(karte[i++]));
    return true;
}

bool Fitskopfauswerten(const UInt8* daten, SInt64& position, Fitskopfrec& kopf, SInt64 laenge) {
    static const char* const kSchluessel[] = {"SIMPLE", "BITPIX",  "NAXIS",   "NAXIS1", "NAXIS2", "NAXIS3",
                                              "DATAMIN", "DATAMAX", "BZERO", "BSCALE", "END"};
    bool ende = false;
    while (!ende && position + kFitsblock < laenge) {
        for (SInt32 k = 0; k < 36; ++k) {
            const UInt8* karte = daten + position + SInt64(k) * kFitskarte;
            Str255 wert;
            for (SInt32 s = 0; s < SInt32(std::size(kSchluessel)); ++s) {
                if (!Fitsschluesselpruefen(kSchluessel[s], karte, wert)) continue;
                switch (s) {
                    case 0: kopf.simple = wert == "T" || wert == "t"; break;
                    case 1: kopf.bitpix = Fitsganzzahl(wert); break;
                    case 2: kopf.naxis = Fitsganzzahl(wert); break;
                    case 3: kopf.naxis1 = Fitsganzzahl(wert); break;
                    case 4: kopf.naxis2 = Fitsganzzahl(wert); break;
                    case 5: kopf.naxis3 = Fitsganzzahl(wert); break;
                    case 6: kopf.vollunten = Stringinextended(wert); break;
                    case 7: kopf.volloben = Stringinextended(wert); break;
                    case 8: kopf.nullwert = Stringinextended(wert); break;
                    case 9: kopf.skala = Stringinextended(wert); break;
                    default: ende = true; break;
                }
                break;
            }
        }
        position += kFitsblock;
    }
    const SInt32 b = std::abs(kopf.bitpix);
    const bool gueltig = (kopf.bitpix == 8 || b == 16 || b == 32 || b == 64) && kopf.naxis1 > 0 && kopf.naxis2 > 0;
    if (!ende || gueltig || kopf.naxis != 0) return ende && gueltig;
    // A primary header without data (NAXIS 0) before extensions, as many
    // instruments write their files: the picture is the first image
    // extension of two axes or more; tables and other extensions before it
    // are passed over by the size of their data.
    SInt64 p = 0;
    for (SInt32 n = 0; n < 1000 && p + kFitsblock < laenge; ++n) {
        const SInt64 anfang = p;
        const Fitskopfumriss u = Fitskopfumrisslesen(daten, p, laenge);
        if (!u.ende) break;
        if (n > 0 && u.bilderweiterung && u.naxis >= 2) {
            Fitskopfrec erweiterung;
            SInt64 q = anfang;
            if (Fitskopfauswerten(daten, q, erweiterung, laenge)) {
                erweiterung.simple = kopf.simple;
                kopf = erweiterung;
                position = q;
                return true;
            }
        }
        p += (u.datenbytes + kFitsblock - 1) / kFitsblock * kFitsblock;
    }
    return false;
}

Boolean Fitsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Str255& dateiname, bool probe,
                      Prozentdialogrec* prozent, bool& abgebrochen, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge <= kFitsblock) return false;
    if (probe) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "FTS" || endung == "FIT" || endung == "FITS")) return false;
    }
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    Fitskopfrec kopf;
    SInt64 position = 0;
    if (!Fitskopfauswerten(daten, position, kopf, laenge)) return false;
    const SInt32 breite = kopf.naxis1, hoehe = kopf.naxis2;
    const SInt32 bytes = Fitsbytes(kopf.bitpix);
    const SInt64 ebenenpixel = SInt64(breite) * hoehe;
    const SInt64 ebene = ebenenpixel * bytes;
    const UInt8* samples = daten + position;
    const SInt64 verfuegbar = std::max<SInt64>(0, laenge - position);
    const SInt32 bitpix = kopf.bitpix;

    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    bild->Bildtiefe = 8;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    Infotitelausgebennr(prozent, kStrfitslesen);
    Zaehler_starten(bild);
    if (pv::graphics::PictureTooLarge(breite, hoehe)) {
        Zaehler_stoppen(bild);
        Systemalrtausfuehren(memFullErr, dateiname, modus);
        return false;
    }
    if (!pv::raster::Datenreichen(SInt64(breite) * bytes, hoehe, verfuegbar, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }

    double tief = 0, hoch = 0;
    Fitsbereich(samples, verfuegbar, kopf.bitpix, ebenenpixel, tief, hoch);
    kopf.vollunten = tief;
    kopf.volloben = hoch;
    kopf.nullwert = 0;
    kopf.skala = 1;
    double offset = 0, skala = 1;
    Skalierungsabbildung(tief, hoch, 0, 1, offset, skala);

    const Parameterrec& p = pv::prefs::Settings();
    // A batch that nobody can answer (the command line) keeps the range of
    // the data, as the dialog would have shown it.
    if (p.Openfitsshowdialog && (modus == 0 || modus == 1) && !(modus != 0 && pv::ui::ModalAnswersAtOnce())) {
        SInt32 kopiebitpix = 0;
        std::vector<UInt8> kopie = Fitshostkopie(samples, verfuegbar, kopf.bitpix, ebenenpixel, kopiebitpix);
        kopf.bitpix = kopiebitpix;
        kopf.daten = kopie.data();
        kopf.datenlaenge = SInt64(kopie.size());
        Skalierungshistogrammberechnen(kopf, tief, hoch, kopf.datenlaenge);
        const bool ok = Skalierungsdialog(kopf, tief, hoch, kopf.datenlaenge, optionen);
        kopf.daten = nullptr;
        if (!ok) {
            Zaehler_stoppen(bild);
            abgebrochen = true;
            return false;
        }
        tief = kopf.gewaehltunten;
        hoch = kopf.gewaehltoben;
        offset = kopf.abbildungoffset;
        skala = kopf.abbildungskala;
    }

    Prozentbalkenzeichnen(prozent, false);
    const SInt32 err =
        Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 8, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        Fitsaufraeumen(bild);
        Systemalrtausfuehren(SInt16(err), dateiname, modus);
        return false;
    }
    bool gestoppt = false;
    Handle graukopie = bitpix == 16 && hoch > tief ? Fitsgraukopieanlegen(breite, hoehe, modus) : nullptr;
    if (graukopie) HLock(graukopie);
    // The first plane's bytes are not read again once converted, unless the
    // scale dialog's copy or further planes need the block.
    Fitsebeneumrechnen(samples, verfuegbar, bitpix, breite, hoehe, offset, skala, bild->Bildgworld, gestoppt, prozent,
                       graukopie ? reinterpret_cast<UInt16*>(*graukopie) : nullptr,
                       kopf.naxis3 > 1 ? nullptr : puffer, position);
    if (gestoppt) {
        if (graukopie) DisposeHandle(graukopie);
        Fitsaufraeumen(bild);
        abgebrochen = true;
        return false;
    }
    if (graukopie) {
        HUnlock(graukopie);
        pv::processing::Graukopiesetzen(bild, graukopie, tief + 32768.0, hoch + 32768.0);
    }

    if (kopf.naxis3 > 1 &&
        pv::raster1::Framelisteanlegen(bild, kFitscodetyp, kopf.naxis3, kFitsframeverzoegerung, modus)) {
        for (SInt32 k = 1; k < kopf.naxis3 && k < 4097; ++k) {
            const SInt64 anfang = SInt64(k) * ebene;
            if (anfang >= verfuegbar) break;
            GWorldPtr gw = nullptr;
            CTabHandle tabelle = nullptr;
            if (Prvnewgworldandctab(&gw, breite, hoehe, 8, bild->Bildpalette, &tabelle) != noErr) {
                PrvDisposeGWorld(&gw);
                PrvDisposeCTab(&tabelle);
                break;
            }
            bool ohnestop = false;
            Fitsebeneumrechnen(samples + anfang, verfuegbar - anfang, bitpix, breite, hoehe, offset, skala, gw,
                               ohnestop, nullptr);
            if (!pv::raster1::Frameanhaengen(bild, gw, tabelle, bild->Bildpalette, kFitsframeverzoegerung)) break;
        }
        pv::raster1::Framelisteabschliessen(bild);
    }

    Stringholen(kStrfitsformat, bild->Formatname);
    bild->Formatcode = kFitscodetyp;
    Zaehler_stoppen(bild);
    // The data ends before the samples of its planes: cut short.
    pv::raster::Vollstaendigkeitmelden(verfuegbar < ebene * std::max<SInt64>(1, kopf.naxis3), modus);
    return true;
}

void Fitskartenschreiben(UInt8* puffer, SInt32& position, const char* schluessel, const Str255& wert) {
    std::string karte(schluessel);
    karte.resize(8, ' ');
    const bool ohnewert = karte == "END     " || karte == "        ";
    if (!ohnewert) {
        karte += "= ";
        const std::string w = wert.str();
        // Texts begin in column 11; other values end in column 30.
        if (w.empty() || w[0] != '\'') karte.append(w.size() < 20 ? 20 - w.size() : 0, ' ');
        karte += w;
    }
    karte.resize(kFitskarte, ' ');
    std::memcpy(puffer + position, karte.data(), kFitskarte);
    position += kFitskarte;
}

bool Fitseinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                   Prozentdialogrec* prozent) {
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    Infotitelausgebennr(prozent, kStrfitsschreiben);
    Bildpalette grau;
    Graustufenpalettesetzen(grau, 8, false);
    GWorldPtr gw = nullptr;
    CTabHandle tabelle = nullptr;
    const SInt32 err = Prvnewgworldandctab(&gw, breite, hoehe, 8, grau, &tabelle);
    if (err != noErr) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tabelle);
        Systemalrtausfuehren(SInt16(err), Str255(ziel.name), modus);
        return false;
    }
    const Rect r{0, 0, short(std::min(hoehe, 32767)), short(std::min(breite, 32767))};
    Prvcopybitsgworldtogworld(quelle, gw, r, r, srcCopy, nullptr);
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kFitscodetyp, datei, false, modus)) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tabelle);
        return false;
    }
    Prozentbalkenzeichnen(prozent, false);
    std::vector<UInt8> kopfpuffer(kFitsblock, ' ');
    SInt32 pos = 0;
    Str255 name;
    if (bild) name = Str255(bild->Dateispec.name);
    const std::string quellname = "'" + Fitstext(name.view(), 66) + "'";
    Fitskartenschreiben(kopfpuffer.data(), pos, "SIMPLE", "T");
    Fitskartenschreiben(kopfpuffer.data(), pos, "BITPIX", "16");
    Fitskartenschreiben(kopfpuffer.data(), pos, "NAXIS", "2");
    Fitskartenschreiben(kopfpuffer.data(), pos, "NAXIS1", std::to_string(breite).c_str());
    Fitskartenschreiben(kopfpuffer.data(), pos, "NAXIS2", std::to_string(hoehe).c_str());
    Fitskartenschreiben(kopfpuffer.data(), pos, "BSCALE", "1.0");
    Fitskartenschreiben(kopfpuffer.data(), pos, "BZERO", "0.0");
    Fitskartenschreiben(kopfpuffer.data(), pos, "SOURCE", Str255(quellname));
    Fitskartenschreiben(kopfpuffer.data(), pos, "CONVERSN", "'Written by Pixvane, https://pixvane.org   '");
    Fitskartenschreiben(kopfpuffer.data(), pos, "END", Str255());
    bool ok = Blockschreiben(datei, kFitsblock, kopfpuffer.data(), modus);
    std::vector<UInt8> zeile(std::size_t(breite) * 2, 0);
    bool gestoppt = false;
    {
        pv::bridges::GWorldLock sperre(gw);
        for (SInt32 y = 0; y < hoehe && ok && !gestoppt; ++y) {
            const UInt8* q = Zeilenanfang(gw, hoehe - 1 - y);
            for (SInt32 x = 0; x < breite; ++x) zeile[2 * std::size_t(x) + 1] = q[x];
            ok = Blockschreiben(datei, SInt32(zeile.size()), zeile.data(), modus);
            if ((y & 63) == 63)
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
        }
    }
    const SInt64 datenbytes = SInt64(breite) * hoehe * 2;
    const SInt32 rest = SInt32((kFitsblock - datenbytes % kFitsblock) % kFitsblock);
    if (ok && !gestoppt && rest > 0) {
        std::vector<UInt8> nullen(std::size_t(rest), 0);
        ok = Blockschreiben(datei, rest, nullen.data(), modus);
    }
    // Only a complete file replaces the target; otherwise the temporary file
    // goes and the old file stays as it was.
    if (ok && !gestoppt)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&tabelle);
    return ok && !gestoppt;
}
