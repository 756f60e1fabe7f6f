// The JPEG 2000 reader of load code 164: files named as JPEG 2000 (a JPX
// file is first tried as a JPEG container) are decoded by the codec module,
// and what it returns becomes the image record: pixels, alpha channel from a
// fourth component, CMYK flag, embedded profile, XMP packet, IPTC record and
// resolution.
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "codecs/Jpeg2000Codec.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "platform/memory/MacMemory.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kNameJpeg2000 = 807;  // program string: "JPEG 2000"
constexpr SInt16 kNameJpx = 849;       // program string: a JPX file read as a JPEG container
constexpr SInt32 kKleinstelaenge = 128;
constexpr SInt16 kJpeg2000beschaedigt = 122;  // list 400: damaged, only what could be read is shown

bool Jpeg2000endung(const Str255& e) {
    // JPH and JHC: High-Throughput JPEG 2000 (a JP2 file and a code stream).
    for (const char* n : {"JP2", "JPX", "JPF", "J2C", "J2K", "JPC", "JPH", "JHC"})
        if (e == n) return true;
    return false;
}

}  // namespace

Boolean Jpeg2000auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, bool fortschritt, bool texte,
                          bool, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild) return false;
    const Str255 dateiname(datei.name);
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);

    bool ok = false;
    if (endung == "JPX") {
        ok = Snxauspacken(bild, puffer, laenge, datei, fortschritt, texte, modus, Str255("JPX"), prozent);
        bild->Formatcode = FourCC(".jpx");
        Stringholen(kNameJpx, bild->Formatname);
    }
    if (!Jpeg2000endung(endung) || ok || laenge <= kKleinstelaenge) return ok;

    Zaehler_starten(bild);
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    bool cmyk = false;
    SInt32 breite = 0, hoehe = 0, tiefe = 0, farbart = 0, komponenten = 0, icclaenge = 0, xmllaenge = 0;
    Ptr icc = nullptr, xml = nullptr;
    double aufloesungh = 0, aufloesungv = 0;
    bool unvollstaendig = false;
    const SInt16 fehler =
        Jpeg2000Read(puffer, puffer ? laenge : 0, datei, bild->Bildgworld, bild->Bildfarbtabelle, bild->Bildpalette,
                     cmyk, breite, hoehe, tiefe, farbart, icc, icclaenge, xml, xmllaenge, aufloesungh, aufloesungv,
                     bild->Iptcdaten, prozent, komponenten, &unvollstaendig);

    if (fehler == noErr && icc) {
        FSSpec profil;
        if (PrvSaveProfileData(icc, icclaenge, profil) == noErr) {
            bild->Farbprofilspec = profil;
            bild->Farbprofilaktiv = true;
        }
    }
    if (icc) DisposePtr(icc);

    if (fehler == kJp2UebergrossFehler) {
        pv::raster::Uebergrossmelden(modus);
    } else if (fehler != noErr) {
        Systemalrtausfuehren(fehler, dateiname, modus);
    }
    if (fehler != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
    } else {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = tiefe;
        if (!cmyk && komponenten == 4)
            Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus,
                               false);
    }
    if (xml && xmllaenge >= 1) {
        if (Handle h = NewHandle(Size(xmllaenge))) {
            std::memcpy(*h, xml, std::size_t(xmllaenge));
            if (bild->Xmphdl) DisposeHandle(bild->Xmphdl);
            bild->Xmphdl = h;
        }
    }
    if (xml) DisposePtr(xml);
    // A file without resolution keeps the record's own.
    if (aufloesungh > 0 && aufloesungv > 0) {
        bild->Aufloesungx = aufloesungh;
        bild->Aufloesungy = aufloesungv;
    }
    if (fehler == noErr) {
        if (cmyk) bild->Cmykdaten = 1;
        bild->Formatcode = FourCC("jp2 ");
        Stringholen(kNameJpeg2000, bild->Formatname);
        ok = true;
    }
    Zaehler_stoppen(bild);
    if (ok && unvollstaendig) ALRTOK(kJpeg2000beschaedigt, dateiname, Str255(), modus);
    else if (ok) pv::reading::NoteWholePicture();
    return ok;
}
