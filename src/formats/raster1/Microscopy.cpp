// Microscopy and camera sample files: Deltavision stacks (with the grey
// limits dialog 499), ZVI (recognised by nobody), thermal-camera FPF,
// Photoshop raw and Bio-Rad PIC files.
//
// Deltavision: equal low and high limits make a threshold (samples above
// the limit white, the rest black) instead of a division by zero.
// Photoshop raw: the size record comes from the file's resource fork, which
// on this system lives in its AppleDouble sidecar; a file without one is
// refused.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RawSamples.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/DialogItems.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"

namespace {

using namespace pv::raster1;

constexpr SInt16 kStrdeltavisionformat = 793;
constexpr OSType kDeltavisioncode = FourCC("r3d ");
constexpr SInt16 kDeltavisiondialogid = 499;
constexpr SInt32 kDeltavisionkopf = 1024;
constexpr SInt16 kStrfpflesen = 769;
constexpr SInt16 kStrfpfformat = 768;
constexpr SInt16 kStrpsrawformat = 458;
constexpr SInt16 kStrbioradformat = 606;
constexpr SInt16 kStrbioradlesen = 607;
constexpr OSType kBioradcode = FourCC("BioR");
constexpr SInt32 kBioradkopf = 76;

SInt32 g_deltavisiondialogposition = 0;  // main thread only

// ---- Deltavision

SInt32 Deltavisionbytes(SInt32 typ) {
    // Bytes per sample for each type code. The 0 for an unknown code is what makes the reader
    // refuse the file.
    static constexpr SInt32 kBytes[] = {1, 2, 4, 4, 8};
    return typ >= 0 && typ <= 4 ? kBytes[typ] : 0;
}

// erweitert is the length of an extra header between the fixed 1024 bytes and the first plane;
// folge tells how sections and wavelengths are ordered.
struct Deltavisionkopf {
    SInt32 breite{}, hoehe{}, schnitte{}, typ{}, erweitert{}, folge{}, wellen{};
    SInt32 wellenlaenge[3]{};
};

// Reads up to byte 203, so the caller must have checked the header length first. The 16-bit fields
// are sign-extended, so a bad wavelength count can turn out negative and fails the caller's range
// test.
Deltavisionkopf Deltavisionlesen(const UInt8* d, bool le) {
    Deltavisionkopf k;
    k.breite = SInt32(RohU32(d, le));
    k.hoehe = SInt32(RohU32(d + 4, le));
    k.schnitte = SInt32(RohU32(d + 8, le));
    k.typ = SInt32(RohU32(d + 12, le));
    k.erweitert = SInt32(RohU32(d + 92, le));
    k.folge = SInt16(RohU16(d + 182, le));
    k.wellen = SInt16(RohU16(d + 196, le));
    for (SInt32 i = 0; i < 3; ++i) k.wellenlaenge[i] = SInt16(RohU16(d + 198 + 2 * i, le));
    return k;
}

// The channel byte of each wavelength (1 red, 2 green, 3 blue, 0 unseen).
void Kanalzuordnen(const Deltavisionkopf& k, SInt32 (&kanal)[3]) {
    kanal[0] = kanal[1] = kanal[2] = 0;
    // A single wavelength is shown in grey and needs no channel. The caller has limited wellen to
    // 3, which keeps the indices below inside the arrays.
    if (k.wellen < 2) return;
    SInt32 tief = 0, hoch = 0;
    for (SInt32 w = 1; w < k.wellen; ++w) {
        if (k.wellenlaenge[w] < k.wellenlaenge[tief]) tief = w;
        if (k.wellenlaenge[w] > k.wellenlaenge[hoch]) hoch = w;
    }
    if (k.wellen == 2) {
        // Two wavelengths are placed by value: 525 and 617 become green and red, 457 and 528 blue
        // and green, 457 and 617 blue and red.
        if (k.wellenlaenge[tief] >= 500) {
            kanal[hoch] = 1;
            kanal[tief] = 2;
        } else {
            kanal[hoch] = k.wellenlaenge[hoch] <= 600 ? 2 : 1;
            kanal[tief] = 3;
        }
        return;
    }
    // With three, all start as green and the extremes are then overwritten, so 457, 528 and 617
    // give blue, green and red in whatever order they are stored.
    for (SInt32 w = 0; w < 3; ++w) kanal[w] = 2;
    kanal[hoch] = 1;
    kanal[tief] = 3;
}

// Plane index for section z of wavelength w, with s sections per wavelength. For s = 10, three
// wavelengths, z = 4 and w = 2, order 1 (wavelengths interleaved) gives 4 * 3 + 2 = 14; orders 0
// and 2 (one whole stack per wavelength) give 2 * 10 + 4 = 24.
SInt64 Deltavisionebene(const Deltavisionkopf& k, SInt32 s, SInt32 z, SInt32 w) {
    switch (k.folge) {
        case 1: return SInt64(z) * k.wellen + w;
        case 0:
        case 2: return SInt64(w) * s + z;
        default: return w;
    }
}

// The six limits in dialog 499; false for Cancel.
bool Deltavisiondialog(SInt32 (&grenzen)[6]) {
    DialogRef d = ModalZeichnen(kDeltavisiondialogid, g_deltavisiondialogposition);
    // If the dialog cannot be shown, the load goes on with the limits as passed in.
    if (!d) return true;
    // Items 3 to 8 hold the limits as low and high pairs, one pair per wavelength; items 1 and 2
    // end the dialog.
    for (SInt32 i = 0; i < 6; ++i) Integersetzen(d, SInt16(3 + i), grenzen[i]);
    Itemtextselektieren(d, 3);
    DialogItemIndex item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    // The fields are read back only for item 1, so Cancel leaves grenzen as it was.
    if (item == 1) {
        for (SInt32 i = 0; i < 6; ++i) {
            grenzen[i] = Integerholen(d, SInt16(3 + i));
            Bereichstest(grenzen[i], 0, 8096);
        }
    }
    ModalLoeschen(d, g_deltavisiondialogposition);
    return item == 1;
}

// ---- FPF

std::string Fpftext(const UInt8* d, SInt32 laenge, SInt32 pos, SInt32 n) {
    // A text field ends at a 0 or 255 byte, after n bytes, or at the end of the data, whichever
    // comes first.
    std::string s;
    for (SInt32 i = 0; i < n && pos + i < laenge; ++i) {
        const UInt8 c = d[pos + i];
        if (c == 0 || c == 255) break;
        s += char(c);
    }
    return s;
}

std::string Fpfzahl(float v) {
    Str255 s;
    Extendedinstring(double(v), 2, s, false);
    return s.str();
}

// ---- Bio-Rad

void Bioradkommentare(Bildrec* bild, const UInt8* d, SInt32 laenge, SInt64 notizen) {
    // The name occupies bytes 18 to 49 of the header and needs no terminator if it fills all 32.
    std::string name;
    for (SInt32 i = 18; i < 50 && i < laenge && d[i] != 0; ++i) name += char(d[i]);
    if (!name.empty()) Kommentarergaenzen(name.data(), SInt32(name.size()), true, bild->Kommentarhdl, false);
    SInt64 pos = notizen;
    bool weiter = true;
    // Notes are 96-byte records: a 32-bit flag at offset 2 and 80 bytes of text at offset 16. A
    // zero flag marks the last record, whose own text is still added. A record cut off by the
    // file's end is not read.
    while (weiter && pos + 96 <= laenge) {
        weiter = RohU32(d + pos + 2, true) != 0;
        std::string text;
        for (SInt32 i = 0; i < 80; ++i) {
            const UInt8 c = d[pos + 16 + i];
            if (c == 0 || c == 128) break;
            text += char(c);
        }
        if (!text.empty()) Kommentarergaenzen(text.data(), SInt32(text.size()), true, bild->Kommentarhdl, false);
        pos += 96;
    }
}

// Builds the request shared by the single-image, three-section colour and first-frame cases. It
// carries the caller's data pointer, so the file buffer must stay in place until Rawdatenlesen is
// done.
Rawleseauftrag Bioradauftrag(Bildrec* bild, const UInt8* d, SInt32 laenge, SInt32 breite, SInt32 hoehe, bool farbe,
                             SInt32 modus, Prozentdialogrec* prozent, bool vorschau) {
    Rawleseauftrag a;
    a.bild = bild;
    a.titel = kStrbioradlesen;
    a.formatname = kStrbioradformat;
    a.formatcode = kBioradcode;
    a.daten = d;
    a.laenge = laenge;
    a.breite = breite;
    a.hoehe = hoehe;
    a.farbmodus = farbe ? 1 : 0;
    a.sampleart = farbe ? 1 : 3;
    a.offset = kBioradkopf;
    a.modus = modus;
    a.prozent = prozent;
    a.ohneskalierungsdialog = vorschau;
    a.frames = 0;
    return a;
}

}  // namespace

// Shows one section of a stack: it validates the header, picks the section, finds grey limits for
// each wavelength, lets remembered values or the dialog replace them, then draws each wavelength
// into its colour byte.
Boolean Deltavisionauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                             Prozentdialogrec* prozent, Seitenanforderung* seite, bool& abgebrochen,
                             Ladeoptionen* optionen) {
    (void)prozent;
    if (!bild || !puffer || laenge < kDeltavisionkopf) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    bool le = false;
    Deltavisionkopf k = Deltavisionlesen(d, false);
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // The header is first read as big-endian. A little-endian width of 512 then appears as
    // 0x00020000 = 131072, far above the limit of 8192, and together with the DV ending this
    // causes a second reading in the other byte order.
    if (endung == "DV" && k.breite > 8192) {
        le = true;
        k = Deltavisionlesen(d, true);
    }
    const SInt32 bytes = Deltavisionbytes(k.typ);
    // These ranges protect what follows: wellen of 1 to 3 keeps the divisor nonzero and fits the
    // three-entry arrays, and a nonnegative erweitert keeps the planes behind the header.
    if (k.breite < 1 || k.breite > 8192 || k.hoehe < 1 || k.hoehe > 8192 || k.schnitte < 1 || k.schnitte > 1000 ||
        bytes == 0 || k.wellen < 1 || k.wellen > 3 || k.erweitert < 0)
        return false;
    const SInt64 start = SInt64(kDeltavisionkopf) + k.erweitert;
    // 64 bits are needed: at the largest sizes a plane has 8192 * 8192 * 8 bytes, about 537
    // million, and up to 1000 of them are multiplied in the next check.
    const SInt64 ebene = SInt64(k.breite) * k.hoehe * bytes;
    if (SInt64(laenge) < ebene * k.schnitte + start) return false;

    // Sections per wavelength: 12 planes in three wavelengths make 4 pages.
    const SInt32 s = k.schnitte / k.wellen;
    SInt32 z = 0, seiten = s;
    if (s > 1) {
        Seitebestimmen(seiten, z, modus, seite);
        // The page number may come from outside, so it is held within the stack before it is used
        // to address planes.
        z = std::clamp(z, SInt32(0), s - 1);
    }
    SInt32 kanal[3];
    Kanalzuordnen(k, kanal);
    const SInt64 ebenen = k.schnitte;
    auto ebenenanfang = [&](SInt32 w) -> const UInt8* {
        SInt64 e = Deltavisionebene(k, s, z, w);
        // A plane number outside the file falls back to plane w, or to the last plane if there are
        // fewer. The pointer thus stays within the length checked above.
        if (e < 0 || e >= ebenen) e = std::min<SInt64>(w, ebenen - 1);
        return d + start + e * ebene;
    };
    const SInt64 pixel = SInt64(k.breite) * k.hoehe;
    auto sample = [&](const UInt8* p, SInt64 i) -> SInt32 {
        if (k.typ == 0) return p[i];
        if (k.typ == 1) return SInt16(RohU16(p + 2 * i, le));
        return 0;
    };
    SInt32 grenzen[6] = {};
    // The default limits are the smallest and largest sample of the plane shown, low at index 2 *
    // w and high at 2 * w + 1. Other sections do not influence them.
    for (SInt32 w = 0; w < k.wellen; ++w) {
        SInt32 tief = 32000, hoch = -32000;
        const UInt8* p = ebenenanfang(w);
        for (SInt64 i = 0; i < pixel; ++i) {
            const SInt32 v = sample(p, i);
            tief = std::min(tief, v);
            hoch = std::max(hoch, v);
        }
        grenzen[2 * w] = tief;
        grenzen[2 * w + 1] = hoch;
    }
    const bool gemerkt = optionen && optionen->Wellenlaengengueltig;
    bool ok = true;
    // Limits remembered in optionen win over the scan and suppress the dialog. Otherwise it
    // appears only in modus 0 and with the preference set.
    if (gemerkt) {
        std::copy(optionen->Wellenlaengengrenzen, optionen->Wellenlaengengrenzen + 6, grenzen);
    } else if (modus == 0 && pv::prefs::Settings().Opendeltavisionminmax) {
        ok = Deltavisiondialog(grenzen);
    }
    // Storing the limits lets a later load with the same options reuse them without asking again.
    if (!gemerkt && optionen) {
        optionen->Wellenlaengengueltig = 1;
        std::copy(grenzen, grenzen + 6, optionen->Wellenlaengengrenzen);
    }
    if (!ok) {
        // Tells the caller that the user cancelled, as opposed to a file that was refused.
        abgebrochen = true;
        return false;
    }

    const bool grau = k.wellen == 1;
    bild->Bildbreite = k.breite;
    bild->Bildhoehe = k.hoehe;
    bild->Bildtiefe = grau ? 8 : 32;
    if (grau) Graustufenpalettesetzen(bild->Bildpalette, 8, true);
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, k.breite, k.hoehe, SInt16(bild->Bildtiefe),
                                           bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        // A failed allocation may leave one of the two objects behind, so both are disposed of
        // before the alert.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(err), Str255(), modus);
        Stringholen(kStrdeltavisionformat, bild->Formatname);
        bild->Formatcode = kDeltavisioncode;
        return false;
    }
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        const SInt32 zb = PrvGetRowBytes(bild->Bildgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        // Clearing comes first because colour pixels get only the bytes assigned to a wavelength;
        // byte 0 and unused colours must read as 0.
        std::memset(basis, 0, std::size_t(SInt64(zb) * k.hoehe));
        for (SInt32 w = 0; w < k.wellen; ++w) {
            // An unknown order is only reported. Drawing continues with the plane number that
            // Deltavisionebene gives by default, which is w.
            if (k.folge < 0 || k.folge > 2) MyDebugStr(Str255("Deltavision importer found an invalid ImgSequence value"));
            const UInt8* p = ebenenanfang(w);
            const double tief = grenzen[2 * w], hoch = grenzen[2 * w + 1];
            for (SInt32 y = 0; y < k.hoehe; ++y) {
                // The file's first row is the bottom one, so rows are filled from the end of the
                // buffer upwards.
                UInt8* zeile = basis + SInt64(k.hoehe - 1 - y) * zb;
                for (SInt32 x = 0; x < k.breite; ++x) {
                    const SInt32 v = sample(p, SInt64(y) * k.breite + x);
                    SInt32 wert = 0;
                    // One-byte samples are used as they are, without regard to the limits; only
                    // 16-bit samples are stretched.
                    if (k.typ == 0) {
                        wert = v;
                    } else if (k.typ == 1) {
                        if (hoch > tief) {
                            // Samples are clamped to the limits and spread over 0 to 255. With
                            // limits 100 and 1100 a sample of 600 gives 500 * 255 / 1000 = 127.5,
                            // rounded to 128.
                            const double c = std::clamp(double(v), tief, hoch);
                            wert = SInt32(std::clamp(std::round((c - tief) * 255.0 / (hoch - tief)), 0.0, 255.0));
                        } else {
                            wert = v > tief ? 255 : 0;
                        }
                    }
                    // Grey is stored inverted, so the upper limit becomes pixel value 0; colour
                    // bytes are stored directly.
                    if (grau)
                        zeile[x] = UInt8(255 - wert);
                    else
                        zeile[4 * SInt64(x) + kanal[w]] = UInt8(wert);
                }
            }
        }
    }
    // Page count and index are set only for a real stack, leaving the record's values alone for a
    // single section.
    if (s > 1) {
        bild->Seitenanzahl = seiten;
        bild->Seitenindex = z;
    }
    Stringholen(kStrdeltavisionformat, bild->Formatname);
    bild->Formatcode = kDeltavisioncode;
    return true;
}

Boolean Zviauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname) {
    (void)bild, (void)puffer, (void)laenge, (void)dateiname;
    return false;
}

Boolean Fpfauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool ohneskalierungsdialog, Ladeoptionen* optionen) {
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // 416 is the end of the last text field read below: offset 384 plus 32 bytes.
    if (!bild || !puffer || !(endung == "FPF") || laenge < 416) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const SInt32 offset = SInt32(RohU32(d + 36, true));
    const SInt32 format = RohU16(d + 42, true);
    const SInt32 breite = RohU16(d + 44, true), hoehe = RohU16(d + 46, true);
    struct Zeile {
        const char* titel;
        SInt32 pos;
        bool zahl;
    };
    // Label, offset and kind of each header entry. Text entries are 32 bytes wide; the ones marked
    // true are 32-bit floats.
    static constexpr Zeile kZeilen[] = {
        {"Camera name: ", 120, false},         {"Camera part number: ", 152, false},
        {"Camera serial number: ", 184, false}, {"Camera tmin: ", 216, true},
        {"Camera tmax: ", 220, true},           {"Lens name: ", 224, false},
        {"Lens part number: ", 256, false},     {"Lens serial number: ", 288, false},
        {"Filter name: ", 320, false},          {"Filter part number: ", 352, false},
        {"Filter serial number: ", 384, false},
    };
    for (const Zeile& z : kZeilen) {
        const std::string wert = z.zahl ? Fpfzahl(RohF32(d + z.pos, true)) : Fpftext(d, laenge, z.pos, 32);
        Str255alskommentarergaenzen(Str255(std::string(z.titel) + wert), bild->Kommentarhdl);
    }
    // Translates the file's format code 0 to 3 into the sample kind of the raw reader. The range
    // test that follows must come before the table is indexed.
    static constexpr SInt32 kArten[] = {4, 6, 8, 9};
    if (format < 0 || format > 3) return false;
    Rawleseauftrag a;
    a.bild = bild;
    a.titel = kStrfpflesen;
    a.formatname = kStrfpfformat;
    a.formatcode = FourCC(".FPF");
    a.daten = d;
    a.laenge = laenge;
    a.breite = breite;
    a.hoehe = hoehe;
    a.sampleart = kArten[format];
    a.byteordnung = 1;
    a.offset = offset;
    a.invertiert = 1;
    a.modus = modus;
    a.prozent = prozent;
    a.ohneskalierungsdialog = ohneskalierungsdialog;
    a.vorgabe = optionen;
    return Rawdatenlesen(a);
}

// Takes the size from resource '8BIM' 1029 of the file, then hands the data buffer to the raw
// reader.
Boolean Ps_raw_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!bild || !puffer || !(endung == "RAW")) return false;
    // The current resource file is global state, so it is remembered here and put back once the
    // file's own fork is closed.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == -1) return false;
    SInt64 breite = 0, hoehe = 0;
    SInt32 bits = 0;
    UseResFile(ref);
    // Get1Resource searches just the current file, so a resource of the same type and number in
    // another open file is not picked up.
    Handle h = Get1Resource(FourCC("8BIM"), 1029);
    // The last field read is the 16-bit depth at offset 18, hence the minimum of 20 bytes. Without
    // a usable resource the zeros remain and the file is refused below.
    if (h && *h && GetHandleSize(h) >= 20) {
        const auto* r = reinterpret_cast<const UInt8*>(*h);
        breite = SInt32(RohU32(r + 2, false));
        hoehe = SInt32(RohU32(r + 6, false));
        bits = RohU16(r + 18, false);
    }
    // The numbers have been copied out by now; r points into the handle and must not be used after
    // this.
    if (h) ReleaseResource(h);
    CloseResFile(ref);
    UseResFile(vorher);
    if (breite <= 0 || hoehe <= 0 || bits != 8) return false;
    Rawleseauftrag a;
    a.bild = bild;
    a.titel = kStrfpflesen;
    a.formatname = kStrpsrawformat;
    a.formatcode = FourCC("RAW ");
    a.daten = reinterpret_cast<const UInt8*>(puffer);
    a.laenge = laenge;
    a.breite = SInt32(std::min<SInt64>(breite, 0x7FFFFFFF));
    a.hoehe = SInt32(std::min<SInt64>(hoehe, 0x7FFFFFFF));
    a.farbmodus = 1;
    a.sampleart = 1;
    a.verschraenkt = 1;
    a.invertiert = 1;
    a.modus = modus;
    a.prozent = prozent;
    a.frames = 0;
    return Rawdatenlesen(a);
}

// The section count and the preference decide the result: a single image, one colour picture, or a
// list of frames. Header name and notes are added as comments in each case.
Boolean Bioradauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent, bool vorschau) {
    if (!bild || !puffer || laenge < kBioradkopf) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const SInt32 breite = RohU16(d, true), hoehe = RohU16(d + 2, true), n = RohU16(d + 4, true);
    const SInt64 abschnitt = SInt64(breite) * hoehe;
    // The sections must fit behind the 76-byte header, both sides must be at least 128, and the
    // marker 12345 must stand at offset 54. Two 512 x 512 sections need 76 + 524288 = 524364
    // bytes.
    if (kBioradkopf + abschnitt * n > laenge || breite <= 127 || hoehe <= 127 || RohU16(d + 54, true) != 12345)
        return false;
    // When only probing, the name must end in PIC as well.
    if (probe) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "PIC")) return false;
    }
    const SInt32 methode = pv::prefs::Settings().Openbioradmethod;
    bool ok = false;
    // Three sections are read as one colour picture only under method 0; with another method they
    // become frames.
    if (n == 1 || (n == 3 && methode == 0)) {
        Rawleseauftrag a = Bioradauftrag(bild, d, laenge, breite, hoehe, n == 3, modus, prozent, vorschau);
        if (!Rawdatenlesen(a)) return false;
        ok = true;
    } else if (n == 2 && methode == 0) {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        if (abschnitt > pv::graphics::MaxImagePixels()) {
            Systemalrtausfuehren(memFullErr, dateiname, modus);
            return false;
        }
        const SInt32 err =
            Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 32, bild->Bildpalette, &bild->Bildfarbtabelle);
        if (err != noErr) {
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            Systemalrtausfuehren(SInt16(err), dateiname, modus);
            return false;
        }
        Zaehler_starten(bild);
        {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* z = Zeilenanfang(bild->Bildgworld, y);
                // Only red and green are written below, so blue and byte 0 need this clearing.
                std::memset(z, 0, std::size_t(breite) * 4);
                for (SInt32 x = 0; x < breite; ++x) {
                    const SInt64 i = SInt64(y) * breite + x;
                    // The first section supplies red, the second green; the same pixel lies
                    // exactly abschnitt bytes further on.
                    z[4 * x + 1] = d[kBioradkopf + i];
                    z[4 * x + 2] = d[kBioradkopf + abschnitt + i];
                }
            }
        }
        Zaehler_stoppen(bild);
        Stringholen(kStrbioradformat, bild->Formatname);
        bild->Formatcode = kBioradcode;
        ok = true;
    } else {
        // The raw reader makes section 0 the main image. The loop below adds the rest as frames of
        // the same size, using the palette that this read left in bild.
        Rawleseauftrag a = Bioradauftrag(bild, d, laenge, breite, hoehe, false, modus, prozent, vorschau);
        if (!Rawdatenlesen(a)) return false;
        ok = true;
        if (n > 1 && Framelisteanlegen(bild, kBioradcode, std::min<SInt32>(n, 4097), 600, modus)) {
            // Starts at 1 because section 0 is already the image. The bound matches the list size,
            // so at most 4097 frames exist, counting the first.
            for (SInt32 k = 1; k < n && k < 4097; ++k) {
                GWorldPtr gw = nullptr;
                CTabHandle tabelle = nullptr;
                const SInt32 err = Prvnewgworldandctab(&gw, breite, hoehe, 8, bild->Bildpalette, &tabelle);
                if (err != noErr) {
                    // The sections read so far stay frames of the image.
                    PrvDisposeGWorld(&gw);
                    PrvDisposeCTab(&tabelle);
                    Systemalrtausfuehren(SInt16(err), dateiname, modus);
                    break;
                }
                {
                    pv::bridges::GWorldLock sperre(gw);
                    for (SInt32 y = 0; y < hoehe; ++y)
                        std::memcpy(Zeilenanfang(gw, y), d + kBioradkopf + k * abschnitt + SInt64(y) * breite,
                                    std::size_t(breite));
                }
                if (!Frameanhaengen(bild, gw, tabelle, bild->Bildpalette, 600)) break;
                bool stop = false;
                // k + 1 sections are done at this point: after k = 1 of n = 4 the display shows 50
                // percent.
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(k + 1) * 100 / n), false, stop);
            }
            // Reached after a break as well, so a list cut short by an error is still closed
            // properly.
            Framelisteabschliessen(bild);
        }
    }
    // The notes begin directly behind the last section, even when not all sections became frames.
    if (ok) Bioradkommentare(bild, d, laenge, kBioradkopf + abschnitt * n);
    return ok;
}
