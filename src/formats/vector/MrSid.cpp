/*
 * Opens a MrSID image by checking its signature in the loaded bytes and then letting a table of
 * three function pointers do the work from the file's path. The reader asks that table for
 * availability, then for size and colour space, then for the pixels. In between, the region
 * confirmed in the import dialog is fitted to the reduction step, and the output size follows from
 * region, preview box and preferences. The pixel buffer must exist and be locked before the decode
 * call, which writes straight into it.
 */
#include "formats/vector/MrSid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMrSID.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/raster2/ImportArea.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NotAvailable.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kSidTexte = 31370;
constexpr SInt16 kSidFormat = 13;   // "MrSID"
constexpr SInt16 kSidLesen = 14;    // progress text of a large decode
constexpr SInt16 kSidFehlt = 15;    // "MrSID images cannot be opened: ..."
constexpr SInt16 kSidSeite = 16;    // the decoding kit's web page
constexpr SInt16 kKitfehltdialog = 4045;  // 1 OK, 2 the web page

const pv::eps::MrsidBruecke kSystembruecke{PrvMrSIDAvailable, PrvGetMrSIDInfo, PrvDecodeMrSID};
// Only the address is kept, so a table set here must outlive every read that uses it.
std::atomic<const pv::eps::MrsidBruecke*> g_bruecke{&kSystembruecke};

// Clamping before the cast keeps a huge product within SInt32, where the conversion would
// otherwise not preserve the value.
SInt32 Rund(double x) { return SInt32(std::clamp(std::llround(x), -2147483647LL, 2147483647LL)); }

Str255 SidText(SInt16 item) {
    Str255 s;
    PVGetIndString(s, kSidTexte, item);
    return s;
}

}  // namespace

namespace pv::eps {

void Mrsidbrueckesetzen(const MrsidBruecke* bruecke) { g_bruecke.store(bruecke ? bruecke : &kSystembruecke); }

void Mrsidausgabegroesse(SInt32 w, SInt32 h, double kleinste, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe,
                         bool verkleinern, SInt32& breite, SInt32& hoehe) {
    breite = w;
    hoehe = h;
    if (w <= 0 || h <= 0) return;
    // A smallest magnification that is zero, negative, NaN or above 1 counts as 1; the negated
    // test is what catches NaN.
    if (!(kleinste > 0) || kleinste > 1) kleinste = 1;
    if (vorschau && maxbreite > 0 && maxhoehe > 0) {
        const double s = std::min(std::min(double(maxbreite) / w, 1.0), std::min(double(maxhoehe) / h, 1.0));
        double d = kleinste;
        // Takes the first multiple of the smallest magnification that reaches the fitting scale s.
        // For 1000 pixels into 300 with 0.125, s is 0.3, d goes 0.125, 0.25, 0.375, and the width
        // becomes 375. The bound on k ends the loop when the step is tiny.
        for (int k = 2; d < s && k < 1 << 20; ++k) d = k * kleinste;
        breite = std::max<SInt32>(1, Rund(w * d));
        hoehe = std::max<SInt32>(1, Rund(h * d));
    } else if (verkleinern) {
        SInt32 i = 1;
        // Each try divides the original sides, not the last result: 10000 x 3000 gives 5000 x
        // 1500, then 3333 x 1000 and stops. At i = 10 it ends even if a side is still above 4000.
        while ((breite > 4000 || hoehe > 4000) && i < 10) {
            ++i;
            breite = w / i;
            hoehe = h / i;
        }
        if (double(breite) / w < kleinste) {
            breite = Rund(kleinste * w);
            hoehe = Rund(h * kleinste);
        }
    }
}

// Steps 1 and below give 1, step 3 gives 4; the shift is capped at 16 bits.
SInt32 Mrsidfaktor(SInt32 stufe) { return stufe > 1 ? SInt32(1) << std::min<SInt32>(stufe - 1, 16) : 1; }

void Mrsidbereich(SInt32 w, SInt32 h, SInt32 stufe, SInt32& x0, SInt32& y0, SInt32& x1, SInt32& y1) {
    // No extent in either direction means no selection, so the whole image is taken.
    if (x0 == x1 || y0 == y1) {
        x0 = y0 = 0;
        x1 = w;
        y1 = h;
    } else {
        const PrvLongRect a = pv::importarea::detail::Bereichklemmen(x0, y0, x1, y1, w, h);
        x0 = a.left, y0 = a.top, x1 = a.right, y1 = a.bottom;
    }
    const SInt32 f = Mrsidfaktor(stufe);
    if (f == 1) return;
    for (SInt32* kante : {&x0, &y0, &x1, &y1}) Teilbarmachen(*kante, f);
    // Corners raised past the image stay on its last whole step.
    x1 = std::min(x1, w / f * f);
    y1 = std::min(y1, h / f * f);
    // A region lying wholly in the remainder past the last whole step collapses to zero size here.
    // With w = 1003 and factor 4, corners 1001 and 1003 both end at 1000; the reader then refuses
    // the empty result.
    x0 = std::min(x0, x1);
    y0 = std::min(y0, y1);
}

}  // namespace pv::eps

Boolean Mrsidauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                       Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe,
                       bool& abgebrochen) {
    if (!bild || !puffer || laenge < 4 || std::memcmp(puffer, "msid", 4) != 0) return false;
    // Loaded once, so one read stays with the same table even if another is set meanwhile.
    const pv::eps::MrsidBruecke& b = *g_bruecke.load();
    const Str255 name(datei.name);
    if (!b.verfuegbar()) {
        // No decoding kit: the user who opened the file is told and offered
        // the kit's web page; other readings leave a log line.
        if (modus == 0) {
            ParamText(name.data, Str255("mrSID").data, Str255().data, Str255().data);
            SInt32 position = 0;
            if (DialogRef d = ModalZeichnen(kKitfehltdialog, position)) {
                SInt16 item = 0;
                do Modalwartenauftastenormal(d, item);
                while (item != 1 && item != 2);
                ModalLoeschen(d, position);
                if (item == 2) pv::services::Pvopenwebbrowserwithurl(SidText(kSidSeite));
            }
        } else {
            Diagnosezeileausgeben("[PV] " + name.str() + ": " + SidText(kSidFehlt).str());
        }
        return false;
    }
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    SInt32 w = 0, h = 0, farbraum = 0;
    double kleinste = 1, groesste = 1;
    SInt32 status = b.info(pfad.c_str(), w, h, farbraum, kleinste, groesste);
    if (status != 0 || w <= 0 || h <= 0) {
        if (status != 0) Systemalrtausfuehren(SInt16(status), Str255(), modus);
        return false;
    }
    const Parameterrec& p = pv::prefs::Settings();
    // The region: chosen in the import-area dialog by the user who opened
    // the file, else the whole image.
    SInt32 x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (modus == 0 && !vorschau) {
        SInt32 stufe = 1;
        if (!Importarea_importdialog(pfad.c_str(), datei, x0, y0, x1, y1, FourCC("msid"), abgebrochen, &stufe, w, h))
            return false;
        pv::eps::Mrsidbereich(w, h, stufe, x0, y0, x1, y1);
        // From here w and h are the region's size after reduction, while the corners stay in
        // full-image pixels: 1000 pixels at step 3 become 250.
        w = (x1 - x0) / pv::eps::Mrsidfaktor(stufe);
        h = (y1 - y0) / pv::eps::Mrsidfaktor(stufe);
        if (w <= 0 || h <= 0) return false;
    }
    SInt32 breite = 0, hoehe = 0;
    pv::eps::Mrsidausgabegroesse(w, h, kleinste, vorschau, maxbreite, maxhoehe, p.Openmrsidreduce != 0, breite,
                                 hoehe);
    SInt16 tiefe = 32;
    // These two colour spaces are decoded to 8 bits with a grey palette; everything else uses 32
    // bits.
    if (farbraum == 4 || farbraum == 5) {
        tiefe = 8;
        Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    }
    if (!Bildpuffermachen(bild, breite, hoehe, tiefe, modus)) return false;
    if (w > 1000 || h > 1000) {
        Str255 groesse;
        // Multiplied in 64 bits and capped, since 40000 x 30000 at 4 bytes is 4.8 billion and
        // exceeds SInt32.
        Bytesinstring(SInt32(std::min<SInt64>(SInt64(w) * h * (tiefe / 8), 0x7FFFFFFF)), groesse, true);
        Infotitelausgeben(prozent, Str255(SidText(kSidLesen).str() + " (" + groesse.str() + ")"));
    }
    SInt32 dekodierstatus = 0;
    {
        // The inner block releases the lock before the retry below may free this buffer.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        status = b.dekodieren(pfad.c_str(), PrvGetBaseAddr(bild->Bildgworld), PrvGetRowBytes(bild->Bildgworld),
                              breite, hoehe, tiefe, x0, y0, x1, y1, dekodierstatus);
    }
    if ((dekodierstatus == 50014 || dekodierstatus == 50015) && vorschau) {
        // Out of memory in the kit: a smaller preview.
        Bildpufferfreigeben(bild);
        // The region is cut to a multiple of the divisor so that the scale is exact: a width of
        // 10000 gives 312 pixels from the first 9984.
        const SInt32 t = (w > 8192 || h > 8192) ? 32 : 16;
        breite = std::max<SInt32>(1, w / t);
        hoehe = std::max<SInt32>(1, h / t);
        x0 = y0 = 0;
        x1 = t * breite;
        y1 = t * hoehe;
        if (!Bildpuffermachen(bild, breite, hoehe, tiefe, modus)) return false;
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        status = b.dekodieren(pfad.c_str(), PrvGetBaseAddr(bild->Bildgworld), PrvGetRowBytes(bild->Bildgworld),
                              breite, hoehe, tiefe, 0, 0, x1, y1, dekodierstatus);
    }
    bool ok = false;
    // The call's own status is reported ahead of the decoder's, so a failure raises one alert at
    // most.
    if (status != 0) Systemalrtausfuehren(SInt16(status), Str255(), modus);
    else if (dekodierstatus != 0) Systemalrtausfuehren(SInt16(dekodierstatus), Str255(), modus);
    else ok = true;
    bild->Formatcode = FourCC("msid");
    bild->Formatname = SidText(kSidFormat);
    if (farbraum == 3) bild->Cmykdaten = 1;
    if (!ok) Bildpufferfreigeben(bild);
    return ok;
}
