// The CALS raster reader (type 1): eleven 128-byte text records, 640 unused
// bytes, then one CCITT Group 4 picture from byte 2048. "rpelcnt" gives
// width and height, "rdensty" the resolution; every record goes into the
// comment. Keys are compared by their first four characters in upper case;
// the file must begin with "srcdocid:".
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Ccitt.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kCalssatz = 128, kCalssaetze = 11, kCalsdaten = 2048;
constexpr SInt16 kStrcalslesen = 568, kStrcalsformat = 569;
constexpr SInt16 kMeldungcodefehler = 45;

// A decimal number with an optional sign, as the system's conversion reads
// it; an empty text is 0.
SInt32 Calszahl(std::string_view text) {
    std::size_t i = 0;
    return SInt32(pv::raster::Dezimalzahl(text, i));
}

// The two numbers of a record: after its first blank, split at commas.
void Calszahlen(const std::string& satz, SInt32& erste, SInt32& zweite) {
    const std::size_t blank = satz.find(' ');
    const std::size_t anfang = blank == std::string::npos ? 0 : blank + 1;
    const std::size_t komma = satz.find(',', anfang);
    erste = Calszahl(satz.substr(anfang, komma == std::string::npos ? std::string::npos : komma - anfang));
    if (komma == std::string::npos) {
        zweite = 0;
        return;
    }
    const std::size_t komma2 = satz.find(',', komma + 1);
    zweite = Calszahl(satz.substr(komma + 1, komma2 == std::string::npos ? std::string::npos : komma2 - komma - 1));
}

}  // namespace

Boolean Calsauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 9 || std::memcmp(puffer, "srcdocid:", 9) != 0) return false;
    Zaehler_starten(bild);
    SInt32 breite = 0, hoehe = 0;
    for (SInt32 i = 0; i < kCalssaetze; ++i) {
        const SInt64 anfang = SInt64(i) * kCalssatz;
        if (anfang >= laenge) break;
        std::string satz(puffer + anfang, std::size_t(std::min<SInt64>(kCalssatz, laenge - anfang)));
        while (satz.size() > 1 && satz.back() == ' ') satz.pop_back();
        std::string schluessel = satz.substr(0, 4);
        for (char& c : schluessel) c = char(std::toupper(static_cast<unsigned char>(c)));
        SInt32 a = 0, b = 0;
        if (schluessel == "RDEN" || schluessel == "RPEL" || schluessel == "RORI") Calszahlen(satz, a, b);
        if (schluessel == "RPEL") {
            breite = a;
            hoehe = b;
        } else if (schluessel == "RDEN" && a > 0) {
            bild->Aufloesungx = bild->Aufloesungy = a;
        }
        Kommentarergaenzen(satz.data(), SInt32(satz.size()), true, bild->Kommentarhdl, false);
    }
    bild->Bildtiefe = 1;
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    if (breite <= 0 || hoehe <= 0) {
        Zaehler_stoppen(bild);
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    Infotitelausgebennr(prozent, kStrcalslesen);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    Ccittbaeume baeume;
    bool ok = false;
    UInt8 abbruch = 0;
    if (Initccitt(kCcittGruppe4, baeume.weiss, baeume.schwarz, baeume.modi, baeume.erweiterungen)) {
        const SInt32 datenlaenge = std::max<SInt32>(0, laenge - kCalsdaten);
        const UInt8* daten = reinterpret_cast<const UInt8*>(puffer) + std::min<SInt32>(laenge, kCalsdaten);
        ok = Unfaxccittclass4(baeume, daten, datenlaenge, reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)), hoehe, breite,
                              0, 0, hoehe, 1, abbruch, PrvGetRowBytes(gw), modus, prozent);
    }
    if (!ok) ALRTOK(kMeldungcodefehler, Str255(), Str255(), modus);
    Deinitccitt(baeume);
    PrvUnlockGWorld(gw);
    Stringholen(kStrcalsformat, bild->Formatname);
    bild->Formatcode = FourCC("CALS");
    Zaehler_stoppen(bild);
    if (abbruch != 0 && !ok) {
        pv::raster::Bildpufferverwerfen(bild);
        return false;
    }
    return true;
}
