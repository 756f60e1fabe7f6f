/*
 * Carries decoded rows into an image record and sends 1-bit pictures out to files. On the way in,
 * bytes from a Quellbytes view fill a Zeilenpuffer, Bildmachen copies that into the record's
 * GWorld, and Lesenabschliessen enters name and code and stops the timing; Rohbildmachen joins the
 * first two steps for rows stored undecoded. On the way out, Einbitdateischreiben looks after the
 * temporary picture and the open file, while a callback supplies the format's own bytes.
 */
#include "formats/raster2/LegacyRows.h"

#include <algorithm>
#include <new>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

void Cgdos_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
}

void Japan_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
}

void Tim_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
}

namespace pv::legacy {

SInt64 Quellbytes::Kopieren(SInt64 pos, UInt8* ziel, SInt64 anzahl) const {
    if (pos < 0 || pos >= n || anzahl <= 0) return 0;
    // `pos` is below `n` here, so the difference is at least 1: with n = 100, pos = 90 and anzahl
    // = 20, ten bytes are copied and 10 is returned.
    const SInt64 k = std::min(anzahl, n - pos);
    std::memcpy(ziel, p + pos, std::size_t(k));
    return k;
}

bool Zeilenpuffer::Anlegen(SInt32 b, SInt32 h, SInt32 zb, SInt32 modus) {
    breite = b, hoehe = h, zeilenbytes = zb;
    // The product is formed in 64 bits, so that large sides cannot wrap it past the limit. The
    // size fields are already set, so the rows may be used only after true.
    if (!pv::raster::Groesseerlaubt(b, h) || zb <= 0 || SInt64(zb) * h > (SInt64(1) << 31) - 1) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    try {
        daten.assign(std::size_t(zb) * std::size_t(h), 0);
    } catch (const std::bad_alloc&) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    return true;
}

bool Bildmachen(Bildrec* bild, const Zeilenpuffer& z, SInt16 tiefe, SInt32 modus) {
    bild->Bildbreite = z.breite;
    bild->Bildhoehe = z.hoehe;
    bild->Bildtiefe = tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    // The two row lengths can differ; copying the smaller count keeps the read and the write
    // inside their rows.
    const std::size_t n = std::size_t(std::min<SInt32>(z.zeilenbytes, Bpsbestimmen(tiefe, z.breite)));
    for (SInt32 y = 0; y < z.hoehe; ++y) std::memcpy(Zeilenanfang(bild->Bildgworld, y), z.Zeile(y), n);
    PrvUnlockGWorld(bild->Bildgworld);
    return true;
}

bool Rohbildmachen(Bildrec* bild, const Quellbytes& d, SInt64 pos, SInt32 breite, SInt32 hoehe, SInt32 zeilenbytes,
                   SInt16 tiefe, SInt32 modus, bool invertieren) {
    Zeilenpuffer z;
    if (!z.Anlegen(breite, hoehe, zeilenbytes, modus)) return false;
    const SInt64 kopiert = d.Kopieren(pos, z.daten.data(), SInt64(z.daten.size()));
    // Only bytes that came from the data are inverted; the rest of a short picture stays 0.
    if (invertieren)
        for (SInt64 i = 0; i < kopiert; ++i) z.daten[std::size_t(i)] = UInt8(~z.daten[std::size_t(i)]);
    return Bildmachen(bild, z, tiefe, modus);
}

bool Lesenabschliessen(Bildrec* bild, bool ok, SInt16 name, OSType code) {
    Str255 text;
    if (ok) Stringholen(name, text);
    return Lesenabschliessen(bild, ok, text, code);
}

bool Lesenabschliessen(Bildrec* bild, bool ok, const Str255& text, OSType code) {
    if (ok) {
        bild->Formatname = text;
        bild->Formatcode = code;
    }
    Zaehler_stoppen(bild);
    return ok;
}

bool Einbitdateischreiben(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, OSType typ, SInt32 modus,
                          const std::function<void(GWorldPtr seite, pv::raster::Schreibpuffer& aus)>& schreiben) {
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(quelle, breite, hoehe, 1, temp, unveraendert);
    // A null `temp` is an error only without `unveraendert`; with it, the source itself is
    // written.
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), typ, datei, false, modus)) {
        Tempbildfreigeben(temp);
        return false;
    }
    GWorldPtr seite = temp ? temp : quelle;
    pv::raster::Schreibpuffer aus(datei, modus);
    {
        // The lock ends with this block, before the temporary picture is released.
        pv::bridges::GWorldLock sperre(seite);
        schreiben(seite, aus);
    }
    const bool ok = aus.Leeren();
    Tempbildfreigeben(temp);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}

Str255 Endung(const Str255& name) {
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung;
}

}  // namespace pv::legacy
