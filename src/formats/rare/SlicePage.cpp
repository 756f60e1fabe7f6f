// HTML slice pages (save code 44).
//
// The image is cut along the slices drawn with the slice tool: either every
// slice is saved as an image file of its own, or an HTML page is written
// whose borderless table puts the image together again from cell images,
// cells of a single colour and a transparent spacer image, with the slices'
// links. Cell boundaries are the distinct edges of the slices (and of the
// image) that meet each row band.
//
// Everything the page takes from outside (links, the folder path, the name
// prefix, the background colour) is escaped for HTML, and file references
// are percent-encoded; a slice name used as a file name keeps no folder
// separator, so no file is written outside the chosen folder.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/Pixmaputil.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// A transparent 1 x 1 GIF: the spacer that the page scales.
constexpr UInt8 kAbstandhalter[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                    0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00,
                                    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                    0x44, 0x01, 0x00, 0x3B};

std::string Handletext(Handle h) {
    if (!h || !*h) return {};
    const Size n = GetHandleSize(h);
    std::string t(*h, std::size_t(std::max<Size>(0, n)));
    const auto null = t.find('\0');
    if (null != std::string::npos) t.resize(null);
    return t;
}

}  // namespace

namespace pv::slices {

// Text for an HTML attribute value or element content.
std::string Htmlmaskieren(const std::string& text) {
    std::string r;
    for (unsigned char c : text) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&#39;"; break;
            default:
                if (c < 0x20 || c == 0x7F) r += "&#" + std::to_string(int(c)) + ";";
                else r.push_back(char(c));
        }
    }
    return r;
}

// A relative file reference: characters that would end or change the
// reference are percent-encoded, then the whole is escaped for HTML.
std::string Pfadmaskieren(const std::string& pfad) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : pfad) {
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '#' || c == '?' || c == '"' || c == '\'' || c == '<' ||
            c == '>' || c == '\\') {
            r.push_back('%');
            r.push_back(kHex[c >> 4]);
            r.push_back(kHex[c & 15]);
        } else {
            r.push_back(char(c));
        }
    }
    return Htmlmaskieren(r);
}

// A name usable as one file name in the folder: no separators, not "." or "..".
std::string Dateinamesicher(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name.substr(0, 200);
}

}  // namespace pv::slices

namespace {

using pv::slices::Htmlmaskieren;
using pv::slices::Pfadmaskieren;

// Pixel value at x of a row of any depth.
UInt32 Pixelholen(const UInt8* zeile, SInt32 tiefe, SInt32 x) {
    switch (tiefe) {
        case 32: {
            UInt32 v;
            std::memcpy(&v, zeile + 4 * std::size_t(x), 4);
            return v & 0x00FFFFFFu;
        }
        case 16: return UInt32(zeile[2 * x]) << 8 | zeile[2 * x + 1];
        case 8: return zeile[x];
        default: {
            const SInt32 bit = x * tiefe;
            return (zeile[bit / 8] >> (8 - tiefe - bit % 8)) & ((1u << tiefe) - 1);
        }
    }
}

void Pixelsetzen(UInt8* zeile, SInt32 tiefe, SInt32 x, const UInt8* quelle, SInt32 qx) {
    switch (tiefe) {
        case 32: std::memcpy(zeile + 4 * std::size_t(x), quelle + 4 * std::size_t(qx), 4); break;
        case 16: std::memcpy(zeile + 2 * std::size_t(x), quelle + 2 * std::size_t(qx), 2); break;
        case 8: zeile[x] = quelle[qx]; break;
        default: {
            const UInt32 v = Pixelholen(quelle, tiefe, qx);
            const SInt32 bit = x * tiefe, schub = 8 - tiefe - bit % 8;
            const UInt8 maske = UInt8(((1u << tiefe) - 1) << schub);
            zeile[bit / 8] = UInt8((zeile[bit / 8] & ~maske) | ((v << schub) & maske));
        }
    }
}

struct Zellpuffer {
    GWorldPtr gw = nullptr;
    ~Zellpuffer() {
        if (gw) PrvDisposeGWorld(&gw);
    }
};

// A buffer of the area of the image at the image's depth (nil when it
// cannot be made).
GWorldPtr Bereichkopieren(Bildrec* bild, GWorldPtr quelle, const Rect& r) {
    const SInt32 b = r.right - r.left, h = r.bottom - r.top;
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    GWorldPtr gw = nullptr;
    if (b < 1 || h < 1 || PrvNewGWorld(&gw, b, h, tiefe, tiefe <= 8 ? bild->Bildfarbtabelle : nullptr) != noErr)
        return nullptr;
    pv::bridges::GWorldLock q(quelle), z(gw);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* qz = Zeilenanfang(quelle, r.top + y);
        UInt8* zz = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < b; ++x) Pixelsetzen(zz, tiefe, x, qz, r.left + x);
    }
    return gw;
}

// True when the buffer holds a single colour; `farbe` is it as "#RRGGBB".
bool Einfarbig(Bildrec* bild, GWorldPtr gw, std::string& farbe) {
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(gw, &b, &h);
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock sperre(gw);
    const UInt32 erste = Pixelholen(Zeilenanfang(gw, 0), tiefe, 0);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < b; ++x)
            if (Pixelholen(z, tiefe, x) != erste) return false;
    }
    UInt8 rot = 0, gruen = 0, blau = 0;
    if (tiefe == 32) {
        const UInt8* p = Zeilenanfang(gw, 0);
        rot = p[1], gruen = p[2], blau = p[3];
    } else if (tiefe == 16) {
        rot = UInt8(((erste >> 10) & 31) * 255 / 31), gruen = UInt8(((erste >> 5) & 31) * 255 / 31),
        blau = UInt8((erste & 31) * 255 / 31);
    } else {
        const RGBColor& c = bild->Bildpalette[erste & 255];
        rot = UInt8(c.red >> 8), gruen = UInt8(c.green >> 8), blau = UInt8(c.blue >> 8);
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rot, gruen, blau);
    farbe = text;
    return true;
}

const char* Endung(SInt32 format, SInt16 tiefe) {
    if (format == 1) return ".png";
    return tiefe <= 8 ? ".gif" : ".jpg";
}

bool Zellespeichern(Bildrec* bild, GWorldPtr gw, const FSSpec& ziel, SInt32 format, SInt32 modus,
                    Prozentdialogrec* prozent) {
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(gw, &b, &h);
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    if (format == 1) return Pngeinpacken(bild, gw, b, h, ziel, modus, prozent);
    if (tiefe <= 8) return Gifeinpacken(bild, gw, b, h, ziel, false, false, true, modus, prozent);
    const Speichereinstellungen leer{};
    return Jfifeinpacken(bild, gw, b, h, ziel, false, false, modus, prozent, Str255(),
                         G_saveprefsptr ? *G_saveprefsptr : leer);
}

bool Spec(const std::string& pfad, FSSpec& spec) {
    const OSErr s = pv::files::PathToSpec(pfad, spec);
    return s == noErr || s == fnfErr;
}

void Einfuegen(std::vector<SInt32>& liste, SInt32 wert) {
    auto it = std::lower_bound(liste.begin(), liste.end(), wert);
    if (it == liste.end() || *it != wert) liste.insert(it, wert);
}

bool Trifft(const Rect& a, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten) {
    return a.left < rechts && a.right > links && a.top < unten && a.bottom > oben;
}

}  // namespace

bool Sliceeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                    Prozentdialogrec* prozent) {
    namespace fs = std::filesystem;
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    const Parameterrec& p = pv::prefs::Settings();
    const std::string pfadtext = G_prefstrptr ? G_prefstrptr->str[kSliceordnerslot].str() : std::string();
    const std::string praefix =
        pv::slices::Dateinamesicher(G_prefstrptr ? G_prefstrptr->str[kSlicepraefixslot].str() : std::string("part_"));
    const std::string hintergrund = G_prefstrptr ? G_prefstrptr->str[kSlicehintergrundslot].str() : std::string();
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    const SInt32 format = p.Savesliceformat;

    // The slices, clipped to the image.
    std::vector<Sliceeintrag> slices;
    if (bild->Slices && bild->Sliceanzahl > 0) {
        const Size platz = GetHandleSize(bild->Slices) / Size(sizeof(Sliceeintrag));
        const auto* e = reinterpret_cast<const Sliceeintrag*>(*bild->Slices);
        for (SInt32 i = 0; i < std::min<SInt32>(bild->Sliceanzahl, SInt32(platz)); ++i) {
            Sliceeintrag s = e[i];
            s.rechteck.left = SInt16(std::clamp<SInt32>(s.rechteck.left, 0, breite));
            s.rechteck.right = SInt16(std::clamp<SInt32>(s.rechteck.right, 0, breite));
            s.rechteck.top = SInt16(std::clamp<SInt32>(s.rechteck.top, 0, hoehe));
            s.rechteck.bottom = SInt16(std::clamp<SInt32>(s.rechteck.bottom, 0, hoehe));
            slices.push_back(s);
        }
    }

    // The folder of the images.
    std::string zielpfad;
    if (pv::files::SpecToPath(ziel, zielpfad) != noErr) {
        Systemalrtausfuehren(dirNFErr, Str255(ziel.name), modus);
        return false;
    }
    fs::path ordner = fs::path(zielpfad).parent_path();
    std::error_code fehler;
    if (p.Savesliceusefilenameaspath != 0 && bild->Dateivorhanden) {
        // The image's whole name on the disk (UTF-8): a stand-in's own name,
        // else the Mac Roman name converted.
        const std::string macname = Str255(bild->Dateispec.name).str();
        std::string name;
        if (!pv::files::StandInDiskName(macname, name) && pv::files::MacNameToDisk(macname, name) != noErr)
            name = macname;
        const auto punkt = name.rfind('.');
        if (punkt != std::string::npos && punkt > 0 &&
            std::all_of(name.begin() + long(punkt) + 1, name.end(), [](unsigned char c) { return std::isalnum(c); }))
            name.resize(punkt);
        ordner /= pv::slices::Dateinamesicher(name) + "\xC6\x92";  // "ƒ"
        fs::create_directories(ordner, fehler);
    } else if (!pfadtext.empty()) {
        // The folder path is relative to the page's folder and stays inside it.
        fs::path relativ = fs::path(pfadtext).relative_path().lexically_normal();
        if (!relativ.empty() && *relativ.begin() != "..") {
            ordner /= relativ;
            fs::create_directories(ordner, fehler);
        }
    }
    if (!fs::is_directory(ordner, fehler)) {
        Systemalrtausfuehren(dirNFErr, Str255(ziel.name), modus);
        return false;
    }
    auto Dateispec = [&](const std::string& name, FSSpec& spec) { return Spec((ordner / name).string(), spec); };

    if (p.Saveonlysliceimages != 0) {
        bool ok = false;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            Zellpuffer zelle{Bereichkopieren(bild, quelle, slices[i].rechteck)};
            if (!zelle.gw) {
                ok = false;
                continue;
            }
            const std::string eigen = Handletext(slices[i].text1);
            const std::string name = (eigen.empty() ? praefix + std::to_string(i) : pv::slices::Dateinamesicher(eigen)) +
                                     Endung(format, tiefe);
            FSSpec spec{};
            ok = Dateispec(name, spec) && Zellespeichern(bild, zelle.gw, spec, format, modus, prozent);
        }
        return ok;
    }

    // The grid.
    std::vector<SInt32> spalten{0, breite}, zeilen{0, hoehe};
    for (const Sliceeintrag& s : slices) {
        Einfuegen(spalten, s.rechteck.left), Einfuegen(spalten, s.rechteck.right);
        Einfuegen(zeilen, s.rechteck.top), Einfuegen(zeilen, s.rechteck.bottom);
    }
    // The page's references lead to where the images went: the folder named
    // after the image, the slice folder, or the page's own folder (also for
    // a slice folder text that would lead out of it, whose images stay
    // beside the page).
    std::string pfadvorsatz;
    {
        const fs::path relativ = ordner.lexically_relative(fs::path(zielpfad).parent_path());
        if (!relativ.empty() && relativ != ".") pfadvorsatz = relativ.generic_string() + "/";
    }
    auto Abstand = [&](SInt32 b, SInt32 h) {
        return "<IMG SRC=\"" + Pfadmaskieren(pfadvorsatz + "space.gif") + "\" WIDTH=\"" + std::to_string(b) +
               "\" HEIGHT=\"" + std::to_string(h) + "\">";
    };
    std::string seite;
    auto Zeile = [&](const std::string& t) {
        seite += t;
        seite.push_back('\r');
    };
    Zeile("<HTML>");
    Zeile("<HEAD>");
    Zeile("<TITLE>set title</TITLE>");
    Zeile("</HEAD>");
    Zeile("<BODY BGCOLOR=\"" + Htmlmaskieren(hintergrund) + "\">");
    Zeile("<TABLE WIDTH=\"" + std::to_string(breite) + "\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\">");
    Zeile("<TR>");
    for (std::size_t i = 0; i + 1 < spalten.size(); ++i) {
        const SInt32 b = spalten[i + 1] - spalten[i];
        Zeile("<TD WIDTH=\"" + std::to_string(b) + "\" HEIGHT=\"1\">" + Abstand(b, 1) + "</TD>");
    }
    Zeile("</TR>");
    bool zellefehlte = false;
    for (std::size_t r = 0; r + 1 < zeilen.size() && !zellefehlte; ++r) {
        const SInt32 y0 = zeilen[r], y1 = zeilen[r + 1], h = y1 - y0;
        Zeile("<TR>");
        std::vector<SInt32> kanten{0, breite};
        for (const Sliceeintrag& s : slices)
            if (Trifft(s.rechteck, 0, y0, breite, y1)) Einfuegen(kanten, s.rechteck.left), Einfuegen(kanten, s.rechteck.right);
        for (std::size_t c = 0; c + 1 < kanten.size(); ++c) {
            const SInt32 x0 = kanten[c], x1 = kanten[c + 1], b = x1 - x0;
            const Rect bereich{SInt16(y0), SInt16(x0), SInt16(y1), SInt16(x1)};
            Zellpuffer zelle{Bereichkopieren(bild, quelle, bereich)};
            if (!zelle.gw) {
                zellefehlte = true;
                break;
            }
            std::string farbe;
            const bool einfarbig = Einfarbig(bild, zelle.gw, farbe);
            const SInt32 nummer = SInt32(spalten.size()) * SInt32(r) + SInt32(c) + 1;
            const std::string datei = praefix + std::to_string(nummer) + Endung(format, tiefe);
            const auto von = std::lower_bound(spalten.begin(), spalten.end(), x0);
            const auto bis = std::lower_bound(spalten.begin(), spalten.end(), x1);
            const long spanne = long(bis - von);
            std::string t = "<TD WIDTH=\"" + std::to_string(b) + "\" HEIGHT=\"" + std::to_string(h) + "\"";
            if (einfarbig) t += " BGCOLOR=\"" + farbe + "\"";
            if (spanne >= 2) t += " COLSPAN=\"" + std::to_string(spanne) + "\"";
            t += ">";
            std::string link;
            for (const Sliceeintrag& s : slices)
                if (Trifft(s.rechteck, x0, y0, x1, y1)) link = Handletext(s.text2);
            if (!link.empty()) t += "<A HREF=\"" + Htmlmaskieren(link) + "\">";
            if (!einfarbig)
                t += "<IMG SRC=\"" + Pfadmaskieren(pfadvorsatz + datei) + "\" WIDTH=\"" + std::to_string(b) +
                     "\" HEIGHT=\"" + std::to_string(h) + "\">";
            if (!link.empty()) t += "</A>";
            if (einfarbig) {
                t += "<table cellspacing=0 cellpadding=0><td></td></table>";
            } else {
                FSSpec spec{};
                if (!Dateispec(datei, spec) || !Zellespeichern(bild, zelle.gw, spec, format, modus, prozent))
                    zellefehlte = true;
            }
            Zeile(t + "</TD>");
            if (zellefehlte) break;
        }
        Zeile("<TD WIDTH=\"1\" HEIGHT=\"" + std::to_string(h) + "\">" + Abstand(1, h) + "</TD>");
        Zeile("</TR>");
    }
    Zeile("</TABLE>");
    Zeile("</BODY>");
    Zeile("</HTML>");

    // The page, replacing the target only when it is complete.
    SInt16 ref = 0;
    const OSType creator = p.Saveslicecreator ? p.Saveslicecreator : FourCC("PXVN");
    if (!Dateianlegenundoeffnen(ziel, creator, FourCC("TEXT"), ref, false, modus)) return false;
    if (!Blockschreiben(ref, SInt32(seite.size()), seite.data(), modus) || Dateischliessen(ref) != noErr) {
        pv::io::AbandonFile(ref);
        return false;
    }
    if (zellefehlte) return false;
    FSSpec abstand{};
    if (!Dateispec("space.gif", abstand)) return false;
    SInt16 aref = 0;
    if (!Dateianlegenundoeffnen(abstand, FourCC("PXVN"), FourCC("GIFf"), aref, false, modus)) return false;
    if (!Blockschreiben(aref, SInt32(sizeof kAbstandhalter), kAbstandhalter, modus)) {
        pv::io::AbandonFile(aref);
        return false;
    }
    return Dateischliessen(aref) == noErr;
}
