// The JPEG marker walk: recognition, frame size and the metadata segments.
//
// The walk starts at the SOI marker and moves from marker to marker by the
// segments' stated lengths. It ends at the end of the data, at a byte that
// is not 0xFF where a marker should begin, or at a segment length below 2
// (such a length would not move the walk forward). Fill bytes (0xFF) before
// a marker are passed over. After the SOS header the next byte is
// entropy-coded data, so the walk stops there.
#include "formats/tiffjpeg/JpegMarkers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvProfileFiles.h"
#include "formats/core/PhotoshopResources.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/TiffDirectory.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "metadata/XmpBridge.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace pv::jpeg::detail {
namespace {

// Identifiers of the XMP segments: the namespace name of the standard packet
// (28 characters and a zero byte) and of the extended packet chunks.
constexpr std::string_view kXmpkennung = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kXmperweitert = "http://ns.adobe.com/xmp/extension/";
// Offsets inside an APP1 segment (from its length bytes): the standard
// packet after the identifier and its zero byte; the extended chunk after
// the identifier, the 32-character GUID, the full length and the offset.
constexpr SInt64 kXmppaket = 2 + 29;
constexpr SInt64 kXmperweitertlaenge = 2 + 35 + 32;
constexpr SInt64 kXmperweitertdaten = kXmperweitertlaenge + 8;
// An ICC chunk: "ICC_PROFILE", zero, sequence number, count.
constexpr SInt64 kIccdaten = 2 + 12 + 2;
// Raw EXIF payloads are kept up to this size.
constexpr SInt64 kExifmaximum = 65533;
constexpr OSType kJpegtyp = FourCC("JPEG");

using pv::bytes::ByteReader;

// The walked data, read through the bounded byte reader only: `Bytes` is the
// run [pos, pos + n) when it lies wholly inside (else empty), `Bei` a reader
// positioned at pos (failed outside).
struct Daten {
    ByteReader r;
    SInt64 n;

    Daten(const UInt8* daten, SInt64 laenge) : r(daten, std::size_t(laenge)), n(SInt64(r.size())) {}
    bool Hat(SInt64 pos, SInt64 anzahl) const { return pos >= 0 && anzahl >= 0 && r.fits(UInt64(pos), UInt64(anzahl)); }
    std::span<const UInt8> Bytes(SInt64 pos, SInt64 anzahl) const {
        if (!Hat(pos, anzahl)) return {};
        return r.slice(std::size_t(pos), std::size_t(anzahl)).view(std::size_t(anzahl));
    }
    ByteReader Bei(SInt64 pos) const {
        if (pos >= 0) return r.at(UInt64(pos));
        ByteReader keiner;
        keiner.fail();
        return keiner;
    }
    bool Gleich(SInt64 pos, std::string_view text) const {
        const std::span<const UInt8> b = Bytes(pos, SInt64(text.size()));
        return b.size() == text.size() && (text.empty() || std::memcmp(b.data(), text.data(), text.size()) == 0);
    }
};

bool JpegMarkersPraeferenz(SInt32 Parameterrec::*feld) { return pv::prefs::Settings().*feld != 0; }

// The JFIF density (APP0 from its length bytes at seg) as dots per inch.
// Returns false when the segment is not a complete JFIF header.
bool Jfifdichte(const Daten& d, SInt64 seg, SInt32 grenze, SInt32& hdpi, SInt32& vdpi) {
    if (!d.Hat(seg, 14) || !d.Gleich(seg + 2, "JFIF")) return false;
    ByteReader dichte = d.Bei(seg + 9);
    const UInt8 einheit = dichte.u8();
    const SInt32 x = dichte.s16be();
    const SInt32 y = dichte.s16be();
    switch (einheit) {
        case 1:
            hdpi = x;
            vdpi = y;
            break;
        case 2:
            hdpi = SInt32(std::lround(x * 2.54));
            vdpi = SInt32(std::lround(y * 2.54));
            break;
        case 0:
            // Only an aspect ratio: taken as dpi when asked for and plausible.
            if (x == y && x > 72 && JpegMarkersPraeferenz(&Parameterrec::Openjpegunknownunit)) {
                hdpi = x;
                vdpi = y;
            }
            break;
        default:
            break;
    }
    // A tiny second axis next to a real first one is a writer's slip.
    if (hdpi >= 50 && vdpi <= 10) vdpi = hdpi;
    auto begrenzen = [grenze](SInt32 v) {
        if (v > grenze) return SInt32(72);
        return v < 10 ? SInt32(10) : v;
    };
    hdpi = begrenzen(hdpi);
    vdpi = begrenzen(vdpi);
    return true;
}

// A COM segment of length 6 with five "a" bytes reaches one byte further
// than it says.
SInt64 Kommentarende(const Daten& d, SInt64 seg, UInt32 laenge) {
    if (laenge == 6 && d.Gleich(seg + 2, "aaaaa")) return seg + 7;
    return seg + laenge;
}

// "yyyy:mm:dd hh:mm:ss" of the seconds after 1 January 1970 (UTC); empty when
// the value cannot be shown.
std::string Datumstext(long long sekunden) {
    const std::time_t t = std::time_t(sekunden);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d:%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The text block of one camera maker's APP12 segment: the lines after the
// first up to "[diag info]", each added to the comment; the line with the
// key "TimeDate" becomes a readable date.
void Kameratext(Bildrec* bild, const Daten& d, SInt64 anfang, SInt64 ende, bool texte) {
    if (!d.Gleich(anfang, "OLYMPUS")) return;
    const std::span<const UInt8> block = d.Bytes(anfang, ende - anfang);
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    std::size_t p = text.find('\n');
    if (p == std::string_view::npos) return;
    ++p;
    while (p < text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string_view::npos) e = text.size();
        std::string zeile(text.substr(p, e - p));
        p = e + 1;
        while (!zeile.empty() && (zeile.back() == '\r' || zeile.back() == '\0')) zeile.pop_back();
        if (zeile == "[diag info]") break;
        const std::size_t gleich = zeile.find('=');
        if (gleich != std::string::npos && zeile.compare(0, gleich, "TimeDate") == 0) {
            const std::string datum = Datumstext(std::strtoll(zeile.c_str() + gleich + 1, nullptr, 10));
            if (!datum.empty()) zeile = "Date Time Orginial: " + datum;
        }
        if (texte) Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, bild->Kommentarhdl, false);
    }
}

// The fields the TIFF directory code derives from an EXIF block
// (orientation among them).
void Exifabgeleiteteuebernehmen(Bildrec* bild, const UInt8* block, SInt32 blocklaenge, SInt32 modus) {
    SInt32 vorschauoffset = 0, vorschaulaenge = 0, orientierung = 0;
    if (Tiff_exif_einlesen(bild, block, blocklaenge, modus, vorschauoffset, vorschaulaenge, orientierung) &&
        orientierung >= 1 && orientierung <= 8)
        bild->Exiforientierung = orientierung;
}

// The raw EXIF payload (from "Exif" on) kept with the image, parsed into its
// EXIF record, with the fields derived from it. The payload is kept as read
// only where it fits one APP1 segment (a JPEG's always does).
void Exifuebernehmen(Bildrec* bild, const UInt8* payload, SInt64 laenge, SInt32 modus) {
    if (bild->Exifsegment) DisposePtr(bild->Exifsegment);
    bild->Exifsegment = nullptr;
    bild->Exifsegmentlaenge = 0;
    if (Ptr kopie = laenge <= kExifmaximum ? NewPtr(Size(laenge)) : nullptr) {
        std::memcpy(kopie, payload, std::size_t(laenge));
        bild->Exifsegment = kopie;
        bild->Exifsegmentlaenge = SInt32(laenge);
    }
    if (laenge <= 6) return;
    const UInt8* block = payload + 6;
    const SInt32 blocklaenge = SInt32(laenge - 6);
    ExifParseIFD(block, blocklaenge, kExifIfd0, 0, 0, bild->Exifdaten);
    if (!bild->Exifdaten) return;
    if (modus != 4) ExifTagsToText(bild->Exifdaten);
    Exifabgeleiteteuebernehmen(bild, block, blocklaenge, modus);
    if (!JpegMarkersPraeferenz(&Parameterrec::Openrotateuponexif)) bild->Exiforientierung = 1;
}

// Appends bytes to a handle (created when nil); false without memory.
bool Handleanhaengen(Handle& h, const void* daten, SInt64 laenge) {
    if (laenge <= 0) return true;
    if (!h) {
        h = NewHandle(Size(laenge));
        if (!h) return false;
        std::memcpy(*h, daten, std::size_t(laenge));
        return true;
    }
    const Size alt = GetHandleSize(h);
    SetHandleSize(h, alt + Size(laenge));
    if (MemError() != noErr || GetHandleSize(h) != alt + Size(laenge)) return false;
    std::memcpy(*h + alt, daten, std::size_t(laenge));
    return true;
}

// What the walk of Isteseinjfif collects besides the record's fields.
struct Sammlung {
    bool sofgueltig = false;
    bool app0gesehen = false;
    bool rahmengesehen = false;     // a frame header of another kind (progressive, extended, ...)
    bool sequentiell = false;       // ... and it is a sequential one (extended, lossless)
    std::vector<UInt8> profil;
    bool profilfehler = false;
    Ptr erweitert = nullptr;        // extended XMP, full length + 1,024 bytes
    SInt64 erweitertlaenge = 0;     // the full length of the first chunk
};

void Xmplesen(Bildrec* bild, const Daten& d, SInt64 seg, UInt32 laenge, Sammlung& s) {
    const bool xmp = d.Gleich(seg + 2, "XMP");
    if (!xmp && !d.Gleich(seg + 2, kXmpkennung.substr(0, 4))) return;
    const SInt64 ende = seg + laenge;
    if (d.Gleich(seg + 2, kXmpkennung)) {
        const SInt64 paket = SInt64(laenge) - kXmppaket;
        const std::span<const UInt8> daten = d.Bytes(seg + kXmppaket, paket);
        if (paket <= 0 || daten.empty()) return;
        Handle h = NewHandle(Size(paket));
        if (!h) return;
        std::memcpy(*h, daten.data(), std::size_t(paket));
        if (bild->Xmphdl) DisposeHandle(bild->Xmphdl);
        bild->Xmphdl = h;
    } else if (d.Gleich(seg + 2, kXmperweitert.substr(0, 28))) {
        if (!d.Hat(seg, kXmperweitertdaten) || ende < seg + kXmperweitertdaten) return;
        ByteReader felder = d.Bei(seg + kXmperweitertlaenge);
        const SInt64 voll = felder.u32be();
        const SInt64 offset = felder.u32be();
        const SInt64 stueck = SInt64(laenge) - kXmperweitertdaten;
        if (!s.erweitert) {
            // Chunks of this data cannot add up to more than the data itself.
            if (voll <= 0 || voll > d.n) return;
            s.erweitert = NewPtrClear(Size(voll + 1024));
            if (!s.erweitert) return;
            s.erweitertlaenge = voll;
        }
        const std::span<const UInt8> daten = d.Bytes(seg + kXmperweitertdaten, stueck);
        if (stueck <= 0 || daten.empty()) return;
        if (offset + stueck > s.erweitertlaenge + 1024) return;
        std::memcpy(s.erweitert + offset, daten.data(), std::size_t(stueck));
    }
}

void Iccsammeln(const Daten& d, SInt64 seg, UInt32 laenge, Sammlung& s) {
    if (!d.Gleich(seg + 2, "ICC_PROFILE") || laenge < 17) return;
    const SInt64 stueck = SInt64(laenge) - kIccdaten;
    if (!d.Hat(seg + kIccdaten, stueck)) return;
    if (s.profilfehler) return;
    const std::span<const UInt8> daten = d.Bytes(seg + kIccdaten, stueck);
    try {
        s.profil.insert(s.profil.end(), daten.begin(), daten.end());
    } catch (const std::bad_alloc&) {
        s.profil.clear();
        s.profilfehler = true;
    }
}

void Photoshoplesen(Bildrec* bild, const Daten& d, SInt64 seg, UInt32 laenge, bool texte, SInt32 modus,
                    const Str255& dateiname) {
    if (!d.Gleich(seg + 2, "Photoshop") || !texte) return;
    SInt64 ende = seg + laenge;
    if (ende > d.n) ende = d.n;
    // The identifier's text up to its zero byte, then the resources.
    const std::span<const UInt8> rest = d.Bytes(seg + 2 + 9, ende - (seg + 2 + 9));
    if (rest.empty()) return;
    const auto* null = static_cast<const UInt8*>(std::memchr(rest.data(), 0, rest.size()));
    if (!null) return;
    const std::span<const UInt8> ressourcen = rest.subspan(std::size_t(null - rest.data()) + 1);
    if (ressourcen.empty()) return;
    Photoshopresourcedatenauswerten(bild, ressourcen.data(), SInt32(ressourcen.size()), true, false, false, modus,
                                    dateiname);
}

// A COM segment: handles the two known writer marks and adds any other text
// to the comment. Returns where the next marker begins.
SInt64 Kommentarlesen(Bildrec* bild, const Daten& d, SInt64 seg, UInt32 laenge, bool texte, SInt32 modus) {
    SInt64 weiter = Kommentarende(d, seg, laenge);
    if (weiter != seg + SInt64(laenge)) return weiter;
    if (laenge <= 2 || !d.Hat(seg, laenge)) return weiter;
    const SInt64 textlaenge = SInt64(laenge) - 2;
    const std::span<const UInt8> bytes = d.Bytes(seg + 2, textlaenge);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (laenge <= 29) {
        std::string_view vergleich = textlaenge == 10 ? text.substr(0, 9) : text;
        if (vergleich == "Created by AccuSoft Corp") {
            // This writer's segment is two bytes short.
            if (d.Bei(weiter).u8() != 0xFF) weiter += 2;  // also where the data ends
            return weiter;
        }
        if (vergleich == "AppleMark") return weiter;
    }
    if (texte && modus != 4) Kommentarergaenzen(text.data(), SInt32(text.size()), true, bild->Kommentarhdl, false);
    return weiter;
}

}  // namespace
}  // namespace pv::jpeg::detail

using pv::jpeg::detail::Daten;

void Exifpayloaduebernehmen(Bildrec* bild, const UInt8* payload, SInt64 laenge, SInt32 modus) {
    if (!bild || !payload || laenge < 6 || std::memcmp(payload, "Exif\0\0", 6) != 0) return;
    pv::jpeg::detail::Exifuebernehmen(bild, payload, laenge, modus);
}

Boolean Isteseinjfif(Bildrec* bild, const UInt8* daten, SInt32 laenge, const Str255& dateiname,
                     SInt32& komponenten, const FSSpec& /*datei*/, bool& progressiv, bool& vierkomponenten,
                     bool texte, bool exifundxmp, bool icc, bool& profilvorhanden, FSSpec& profilspec, SInt32 modus,
                     Prozentdialogrec* /*prozent*/, SInt32& breite, SInt32& hoehe, OSType dateityp) {
    using namespace pv::jpeg::detail;
    komponenten = breite = hoehe = 0;
    progressiv = vierkomponenten = false;
    if (!bild) return false;
    const Daten d(daten, daten && laenge > 0 ? laenge : 0);
    bild->Aufloesungx = 72.0;
    bild->Aufloesungy = 72.0;
    Sammlung s;

    SInt64 pos = 0;
    for (;;) {
        ByteReader m = d.Bei(pos);
        const UInt8 ff = m.u8();
        const UInt8 marke = m.u8();
        if (!m.ok() || ff != 0xFF) break;
        if (marke == 0xFF) {
            // A fill byte before the marker.
            ++pos;
            continue;
        }
        pos += 2;
        if (marke == 0xD8) continue;
        const SInt64 seg = pos;
        const UInt32 laenge16 = m.u16be();
        if (!m.ok()) break;
        SInt64 weiter = seg + laenge16;
        switch (marke) {
            case 0xC0: {
                if (!d.Hat(seg, 8)) break;
                const SInt32 l = SInt16(laenge16);
                m.skip(1);  // sample precision
                const SInt32 h = m.u16be();
                const SInt32 w = m.u16be();
                const SInt32 k = m.u8();
                if (l >= 1 && h >= 1 && w > 0 && k >= 1 && k <= 4) {
                    s.sofgueltig = true;
                    hoehe = h;
                    breite = w;
                    komponenten = k;
                    vierkomponenten = k == 4;
                }
                break;
            }
            case 0xE0: {
                if (!s.app0gesehen) {
                    SInt32 hdpi = 72, vdpi = 72;
                    if (Jfifdichte(d, seg, 5000, hdpi, vdpi)) {
                        bild->Aufloesungx = hdpi;
                        bild->Aufloesungy = vdpi;
                    }
                }
                s.app0gesehen = true;
                break;
            }
            case 0xE1:
                if (!exifundxmp || laenge16 < 2) break;
                if (d.Gleich(seg + 2, "Exif")) {
                    SInt64 n = SInt64(laenge16) - 2;
                    if (n > kExifmaximum) n = kExifmaximum;
                    if (d.Hat(seg + 2, n)) Exifuebernehmen(bild, d.Bytes(seg + 2, n).data(), n, modus);
                } else {
                    Xmplesen(bild, d, seg, laenge16, s);
                }
                break;
            case 0xE2:
                if (icc) Iccsammeln(d, seg, laenge16, s);
                break;
            case 0xEC:
                if (exifundxmp && modus != 2) {
                    const SInt64 ende = std::min<SInt64>(seg + laenge16, d.n);
                    Kameratext(bild, d, seg + 2, ende, texte);
                }
                break;
            case 0xED:
                Photoshoplesen(bild, d, seg, laenge16, texte, modus, dateiname);
                break;
            case 0xFE:
                weiter = Kommentarlesen(bild, d, seg, laenge16, texte, modus);
                break;
            case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
            case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
                // The other frame headers: the library reads them below.
                // SOF2, 6, 10 and 14 are the progressive ones.
                s.rahmengesehen = true;
                s.sequentiell = marke != 0xC2 && marke != 0xC6 && marke != 0xCA && marke != 0xCE;
                break;
            default:
                // DHT, DQT, DNL, DRI, the other APPn, SOS and the rest:
                // skipped by their length.
                break;
        }
        if (laenge16 < 2) break;
        pos = weiter;
    }

    bool antwort = s.sofgueltig;
    if (!antwort) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        const bool jpegname = endung == "JPG" || endung == "JPEG" || dateityp == kJpegtyp;
        // A frame header met by the walk of the segments is evidence enough:
        // camera files have no APP0 segment and may carry any name.
        if ((s.app0gesehen || jpegname || s.rahmengesehen) && d.Gleich(0, "\xFF\xD8")) {
            SInt32 w = 0, h = 0, k = 0, frei = 0;
            if (PrvGetJpegInfo(daten, laenge, w, h, k, frei)) {
                antwort = true;
                breite = w;
                hoehe = h;
                komponenten = k;
                // Progressive unless the frame header met says otherwise (an
                // extended sequential file is not named progressive).
                progressiv = !s.sequentiell;
                vierkomponenten = k == 4;
            }
        }
    }

    if (s.erweitert) {
        // The extended part joins the standard packet: one packet with every
        // property. Parts the toolkit cannot parse are kept as they came,
        // the extended bytes after the standard packet.
        if (bild->Xmphdl && GetHandleSize(bild->Xmphdl) > 0) {
            std::string ganz;
            Handle h = nullptr;
            if (XMPJoinExtended(*bild->Xmphdl, std::size_t(GetHandleSize(bild->Xmphdl)), s.erweitert,
                                std::size_t(s.erweitertlaenge), ganz) &&
                (h = NewHandle(Size(ganz.size()))) != nullptr) {
                std::memcpy(*h, ganz.data(), ganz.size());
                DisposeHandle(bild->Xmphdl);
                bild->Xmphdl = h;
            } else {
                Handleanhaengen(bild->Xmphdl, s.erweitert, s.erweitertlaenge);
            }
        }
        DisposePtr(s.erweitert);
    }
    if (!s.profil.empty()) {
        profilspec.name.clear();
        if (PrvSaveProfileData(s.profil.data(), SInt32(s.profil.size()), profilspec) == noErr) profilvorhanden = true;
    }
    return antwort;
}

void Jpegkopflesen(const UInt8* daten, SInt32 laenge, SInt32& hoehe, SInt32& breite, SInt32& komponenten,
                   SInt32& hdpi, SInt32& vdpi) {
    using namespace pv::jpeg::detail;
    hoehe = breite = komponenten = 0;
    hdpi = vdpi = 72;
    const Daten d(daten, daten && laenge > 0 ? laenge : 0);
    bool app0gesehen = false;
    SInt64 pos = 0;
    for (;;) {
        ByteReader m = d.Bei(pos);
        const UInt8 ff = m.u8();
        const UInt8 marke = m.u8();
        if (!m.ok() || ff != 0xFF) break;
        if (marke == 0xFF) {
            // A fill byte before the marker.
            ++pos;
            continue;
        }
        pos += 2;
        if (marke == 0xD8) continue;
        const SInt64 seg = pos;
        const UInt32 laenge16 = m.u16be();
        if (!m.ok()) break;
        SInt64 weiter = seg + laenge16;
        if (marke == 0xC0 && d.Hat(seg, 8)) {
            m.skip(1);  // sample precision
            hoehe = m.u16be();
            breite = m.u16be();
            komponenten = m.u8();
        } else if (marke == 0xE0) {
            if (!app0gesehen) {
                SInt32 h = 72, v = 72;
                if (Jfifdichte(d, seg, 2400, h, v)) {
                    hdpi = h;
                    vdpi = v;
                }
            }
            app0gesehen = true;
        } else if (marke == 0xFE) {
            weiter = Kommentarende(d, seg, laenge16);
        }
        if (laenge16 < 2) break;
        pos = weiter;
    }
}
