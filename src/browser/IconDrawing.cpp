// Icon families, classic icons, desktop icons and entry icons drawn (see
// IconPreviews.h). Desktop and system icons are the icon theme's: the MIME
// type of a name from shared-mime-info's glob list, its icon (or the
// type's generic icon) from the Adwaita theme.
#include "browser/IconPreviews.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "browser/FilePreviews.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "records/BrowserRecords.h"

namespace {

constexpr const char* kIconDrawingThemaordner = "/usr/share/icons/Adwaita";
constexpr const char* kIconDrawingGlobliste = "/usr/share/mime/globs2";
constexpr const char* kIconDrawingGenerischeicons = "/usr/share/mime/generic-icons";

// The element types of a family, read without leaving the data.
std::vector<OSType> IconDrawingElemente(const void* daten, std::size_t laenge) {
    std::vector<OSType> typen;
    const auto* b = static_cast<const UInt8*>(daten);
    auto be32 = [&](std::size_t i) {
        return UInt32(b[i]) << 24 | UInt32(b[i + 1]) << 16 | UInt32(b[i + 2]) << 8 | b[i + 3];
    };
    // The length test must come before be32, which checks no bounds itself. A family that claims
    // more bytes than were passed in yields an empty list.
    if (!b || laenge < 8 || be32(0) != FourCC("icns") || be32(4) > laenge) return typen;
    const std::size_t ende = be32(4);
    for (std::size_t pos = 8; pos + 8 <= ende;) {
        const UInt32 l = be32(pos + 4);
        // An element's length counts its own 8-byte header, so less than 8 is malformed, and 0
        // would keep the loop in place forever. With ende 24 and pos 8, a length of 16 is accepted
        // and ends the walk; 17 breaks it off, keeping the types found so far.
        if (l < 8 || l > ende - pos) break;
        typen.push_back(be32(pos));
        pos += l;
    }
    return typen;
}

// Draws a 32-bit buffer (opacity in byte 0) into the rectangle of the port,
// composited over what is there.
void IconDrawingZeichnen(GWorldPtr gw, const Rect& ziel, WindowRef fenster) {
    CGrafPtr port = nullptr;
    // Without a window the drawing goes to the current port, so a caller passing nil must have set
    // that port.
    if (fenster) {
        port = GetWindowPort(fenster);
    } else {
        GrafPtr p = nullptr;
        GetPort(&p);
        port = reinterpret_cast<CGrafPtr>(p);
    }
    if (!gw || !port) return;
    CGImageRef bild = nullptr;
    {
        pv::bridges::GWorldLock sperre(gw);
        bild = pv::graphics::CreateImageFromGWorld(gw, true);
    }
    if (!bild) return;
    pv::graphics::DrawImageInPort(bild, port, ziel, nullptr);
    CGImageRelease(bild);
}

// The square (0, 0, 32, 32) shrunk to fit the rectangle and centred.
Rect IconDrawingPlatz(const Rect& rechteck) {
    Rect r{0, 0, 32, 32};
    AinBZentrierenMitScale(r, rechteck);
    return r;
}

std::string IconDrawingKleinschrift(std::string s) {
    for (char& c : s) c = char(std::tolower(UInt8(c)));
    return s;
}

// The MIME type of a name by shared-mime-info's globs ("weight:type:glob"):
// the heaviest, then longest, "*.ext" glob matching its end in any case.
std::string IconDrawingMimetyp(const std::string& name) {
    struct Glob {
        int gewicht;
        std::string typ, endung;
    };
    // Parsed on the first call and kept until the program ends. If the list can't be opened it
    // stays empty and every name gets an empty type.
    static const std::vector<Glob> globs = [] {
        std::vector<Glob> v;
        std::ifstream f(kIconDrawingGlobliste);
        std::string zeile;
        while (std::getline(f, zeile)) {
            if (zeile.empty() || zeile[0] == '#') continue;
            const std::size_t a = zeile.find(':'), b = zeile.find(':', a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            std::string glob = zeile.substr(b + 1);
            glob = glob.substr(0, glob.find(':'));
            // Just plain endings are kept, such as "*.tar.gz", stored as ".tar.gz". Literal file
            // names and globs with a further wildcard are skipped, because the match below
            // compares nothing but the end of the name.
            if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0 ||
                glob.find_first_of("*?[", 2) != std::string::npos)
                continue;
            v.push_back({std::atoi(zeile.substr(0, a).c_str()), zeile.substr(a + 1, b - a - 1), IconDrawingKleinschrift(glob.substr(1))});
        }
        return v;
    }();
    const std::string klein = IconDrawingKleinschrift(name);
    const Glob* bester = nullptr;
    // The name must be longer than the ending, so a file called just ".gz" doesn't match "*.gz".
    // For "a.tar.gz" both ".gz" and ".tar.gz" match; at equal weight the longer wins, and on a
    // full tie the earlier line of the list.
    for (const Glob& g : globs)
        if (klein.size() > g.endung.size() && klein.compare(klein.size() - g.endung.size(), g.endung.size(), g.endung) == 0 &&
            (!bester || g.gewicht > bester->gewicht ||
             (g.gewicht == bester->gewicht && g.endung.size() > bester->endung.size())))
            bester = &g;
    return bester ? bester->typ : std::string();
}

std::string IconDrawingGenerisch(const std::string& typ) {
    std::ifstream f(kIconDrawingGenerischeicons);
    std::string zeile;
    // The colon right after the type is required so that a type that is the beginning of a longer
    // one doesn't match its line. An unlisted type gives an empty name, which IconDrawingThema
    // skips.
    while (std::getline(f, zeile))
        if (zeile.size() > typ.size() && zeile.compare(0, typ.size(), typ) == 0 && zeile[typ.size()] == ':')
            return zeile.substr(typ.size() + 1);
    return {};
}

// The theme's PNG of the icon at the smallest size of at least `seite`
// (else the largest), decoded; nil without one.
GWorldPtr IconDrawingThemaicon(const std::string& name, SInt32 seite) {
    static const int kGroessen[] = {16, 22, 24, 32, 48, 64, 96, 256, 512};
    static const char* const kArten[] = {"mimetypes", "places", "apps", "devices", "legacy", "status"};
    std::string gefunden;
    // The sizes must stay ascending: each find replaces a smaller one until `seite` is reached.
    // For seite 40 with 16, 32 and 48 present, 48 is taken; with just 16 and 32 present, 32.
    // Within one size the order of kArten decides.
    for (int g : kGroessen) {
        for (const char* art : kArten) {
            const std::string pfad = std::string(kIconDrawingThemaordner) + "/" + std::to_string(g) + "x" + std::to_string(g) + "/" +
                                     art + "/" + name + ".png";
            struct stat st {};
            if (stat(pfad.c_str(), &st) == 0) {
                gefunden = pfad;
                break;
            }
        }
        if (!gefunden.empty() && g >= seite) break;
    }
    if (gefunden.empty()) return nullptr;
    std::vector<UInt8> bytes;
    GWorldPtr gw = nullptr;
    // If the chosen file can't be read or decoded the result is nil; no other size is tried, and
    // IconDrawingThema goes on to its next name.
    if (pv::graphics::ReadWholeFile(gefunden.c_str(), bytes, 8u << 20) != noErr ||
        pv::graphics::DecodePNG(bytes, &gw) != noErr)
        return nullptr;
    return gw;
}

bool IconDrawingThema(const std::vector<std::string>& namen, const Rect& ziel, WindowRef fenster) {
    const SInt32 seite = std::max(ziel.right - ziel.left, ziel.bottom - ziel.top);
    // The names come in order of preference; the first one with a decodable picture is used and
    // the rest are ignored. An empty list gives false.
    for (const std::string& n : namen) {
        if (n.empty()) continue;
        GWorldPtr gw = IconDrawingThemaicon(n, seite);
        if (!gw) continue;
        IconDrawingZeichnen(gw, ziel, fenster);
        PrvDisposeGWorld(&gw);
        return true;
    }
    return false;
}

// The theme icons standing for the system's icon families.
std::vector<std::string> IconDrawingSystemicon(SInt16 id) {
    switch (id) {
        case -3999: return {"folder"};
        case -3996: return {"application-x-executable", "application-x-addon"};
        case -3995: return {"drive-harddisk"};
        case -3998: return {"media-floppy", "drive-removable-media"};
        case 1200: return {"video-x-generic"};
        default: return {};
    }
}

// A classic icon of the depth (rows of 4 x depth bytes) with its 1-bit mask
// (nil: opaque) drawn as a 32-bit picture.
void IconDrawingKlassisch(const UInt8* icon, SInt16 tiefe, const UInt8* maske, WindowRef fenster, const Rect& rechteck) {
    if (!icon) return;
    CTabHandle tabelle = GetCTable(tiefe);
    GWorldPtr klein = nullptr, voll = nullptr;
    PrvNewGWorld(&klein, 32, 32, tiefe, tabelle);
    if (tabelle) DisposeCTable(tabelle);
    PrvNewGWorld(&voll, 32, 32, 32, nullptr);
    if (klein && voll) {
        // 32 pixels of `tiefe` bits are 4 x tiefe bytes: 32 a row at depth 8, 16 at depth 4, 4 at
        // depth 1. The caller's data must hold 32 such rows: 1024, 512 or 128 bytes.
        const SInt32 zeile = 4 * tiefe;
        {
            pv::bridges::GWorldLock sperre(klein);
            for (SInt32 y = 0; y < 32; ++y)
                std::memcpy(reinterpret_cast<UInt8*>(PrvGetBaseAddr(klein)) + y * PrvGetRowBytes(klein), icon + y * zeile,
                            std::size_t(zeile));
        }
        const Rect r{0, 0, 32, 32};
        GWorldRetten();
        {
            pv::bridges::GWorldLock a(klein), b(voll);
            PrvSetGWorld(voll);
            Prvcopybitsgworldtogworld(klein, voll, r, r, srcCopy, nullptr);
        }
        // The former port has to be back before IconDrawingZeichnen runs, since with a nil window
        // it draws into whatever port is current.
        GWorldRestaurieren();
        pv::bridges::GWorldLock sperre(voll);
        for (SInt32 y = 0; y < 32; ++y) {
            UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(voll)) + y * PrvGetRowBytes(voll);
            // The mask has 4 bytes a row with the leftmost pixel in the highest bit: x = 10 tests
            // byte 1 with 0x80 >> 2 = 0x20. This runs after the copy, so the opacity in byte 0 is
            // the final value.
            for (SInt32 x = 0; x < 32; ++x)
                z[4 * x] = !maske || (maske[y * 4 + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        }
    }
    if (voll) IconDrawingZeichnen(voll, IconDrawingPlatz(rechteck), fenster);
    PrvDisposeGWorld(&klein);
    PrvDisposeGWorld(&voll);
}

}  // namespace

SInt32 Icnsseite(const void* daten, std::size_t laenge) {
    const std::vector<OSType> typen = IconDrawingElemente(daten, laenge);
    if (typen.empty() && PrvIconFamilySide(daten, laenge) == 0) return 0;
    auto hat = [&](const char* t) {
        const OSType o = OSType(UInt32(UInt8(t[0])) << 24 | UInt32(UInt8(t[1])) << 16 | UInt32(UInt8(t[2])) << 8 | UInt8(t[3]));
        return std::find(typen.begin(), typen.end(), o) != typen.end();
    };
    // Tested from the largest down, so a family with both it32 and ic08 gives 256. These four
    // types alone decide: a family without them counts as 32, whatever else it holds.
    if (hat("ic09")) return 512;
    if (hat("ic08")) return 256;
    if (hat("it32")) return 128;
    if (hat("ih32")) return 48;
    return 32;
}

void Icnsausgeben(const void* daten, std::size_t laenge, const Rect& rechteck, bool& fertig, GWorldPtr& offscreen,
                  bool fenster, bool& alphagerendert) {
    offscreen = nullptr;
    alphagerendert = false;
    fertig = false;
    GWorldPtr gerendert = nullptr;
    if (!daten || PrvRenderIconFamily(daten, laenge, &gerendert) != noErr || !gerendert) return;
    // With `fenster` the picture goes straight into the current port and no buffer is returned.
    // Otherwise `rechteck` is unused, and the buffer handed out in `offscreen` is the caller's to
    // dispose.
    if (fenster) {
        IconDrawingZeichnen(gerendert, rechteck, nullptr);
        PrvDisposeGWorld(&gerendert);
        fertig = true;
        return;
    }
    alphagerendert = true;
    const SInt32 n = Icnsseite(daten, laenge);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gerendert, &w, &h);
    if (w == n && h == n) {
        offscreen = gerendert;
        fertig = true;
        return;
    }
    // The element drawn at the side the family is known by.
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, n, n, 32, nullptr) == noErr && gw) {
        // Rect takes top, left, bottom, right, hence the height before the width. If the rendering
        // is 1024 pixels wide and high and the family has ic09, it is scaled to 512 x 512.
        const Rect von{0, 0, SInt16(h), SInt16(w)}, nach{0, 0, SInt16(n), SInt16(n)};
        GWorldRetten();
        {
            pv::bridges::GWorldLock a(gerendert), b(gw);
            PrvSetGWorld(gw);
            EraseRect(&nach);
            Prvcopybitsgworldtogworld(gerendert, gw, von, nach, srcCopy, nullptr);
        }
        GWorldRestaurieren();
        offscreen = gw;
        fertig = true;
    }
    PrvDisposeGWorld(&gerendert);
}

bool Schreibtischiconausgeben(const Str255& name, SInt16 volume, SInt32 ordner, const Rect& rechteck, WindowRef fenster) {
    FSSpec datei{};
    FSMakeFSSpec(volume, ordner, name, &datei);
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    struct stat st {};
    if (stat(pfad.c_str(), &st) != 0) return false;
    const Rect ziel = IconDrawingPlatz(rechteck);
    // Directories are settled before the name is looked at, so a folder named "a.png" still gets
    // the folder icon.
    if (S_ISDIR(st.st_mode)) return IconDrawingThema({"folder"}, ziel, fenster);
    const std::string typ = IconDrawingMimetyp(pfad.substr(pfad.rfind('/') + 1));
    std::string eigenes = typ;
    for (char& c : eigenes)
        if (c == '/') c = '-';
    // The type's own icon comes first (image/png is looked up as image-png), then its generic one,
    // the program icon if the owner may execute the file, and plain text last. An unknown type
    // leaves the first two names empty and they are skipped.
    std::vector<std::string> namen{eigenes, IconDrawingGenerisch(typ)};
    if (st.st_mode & S_IXUSR) namen.push_back("application-x-executable");
    namen.push_back("text-x-generic");
    return IconDrawingThema(namen, ziel, fenster);
}

void Icon8bitausgeben(const UInt8* icon, const UInt8* maske, WindowRef fenster, const Rect& rechteck) {
    IconDrawingKlassisch(icon, 8, maske, fenster, rechteck);
}

void Icon4bitausgeben(const UInt8* icon, const UInt8* maske, WindowRef fenster, const Rect& rechteck) {
    IconDrawingKlassisch(icon, 4, maske, fenster, rechteck);
}

void Icon1bitausgeben(const UInt8* iconmitmaske, WindowRef fenster, const Rect& rechteck) {
    // The mask follows the icon in the same block: 32 rows of 4 bytes make 128, so the caller must
    // supply 256 bytes. For a nil icon the mask is nil too and nothing is drawn.
    IconDrawingKlassisch(iconmitmaske, 1, iconmitmaske ? iconmitmaske + 128 : nullptr, fenster, rechteck);
}

OSErr Browsericonausgeben(SInt16 id, const Rect& rechteck, bool ausgewaehlt) {
    const ResFileRefNum vorher = CurResFile();
    const Rect platz = IconDrawingPlatz(rechteck);
    OSErr status = PrvPlotSystemIcon(id, &platz, ausgewaehlt);
    // Just a missing resource falls back to the theme; other errors go back unchanged. The theme
    // icon looks the same whether or not `ausgewaehlt` is set, and without one resNotFound stands.
    if (status == resNotFound && IconDrawingThema(IconDrawingSystemicon(id), platz, nullptr)) status = noErr;
    UseResFile(vorher);
    return status;
}

void Browserordnericonausgeben(Browserrec* browser, SInt16 volume, SInt32 ordner, const Rect& rechteck) {
    FSSpec icon{};
    FInfo info{};
    // A folder's custom icon lives in a file whose name ends in a carriage return, so the \r is
    // part of the name.
    const Str255 name(std::string("Icon\r"));
    if (FSMakeFSSpec(volume, ordner, name, &icon) == noErr && FSpGetFInfo(&icon, &info) == noErr) {
        Handle bild = nullptr;
        if (Vorschauausgeben(name, volume, ordner, FourCC("xxxx"), 0, -1, rechteck, false, bild, false, false,
                             browser ? browser->Browserfenster : nullptr, false, true))
            return;
    }
    // Reached when the icon file is missing or its preview wasn't drawn. This fallback draws into
    // the current port, not explicitly into the browser's window.
    Browsericonausgeben(-3999, rechteck, false);
}

void Browserprogrammiconausgeben(Browserrec* browser, const Str255& name, SInt16 volume, SInt32 ordner,
                                 const Rect& rechteck) {
    FSSpec datei{};
    if (FSMakeFSSpec(volume, ordner, name, &datei) == noErr) {
        Handle bild = nullptr;
        if (Vorschauausgeben(name, volume, ordner, FourCC("APPL"), 0, -1, rechteck, false, bild, false, true,
                             browser ? browser->Browserfenster : nullptr, false, true))
            return;
    }
    // The same fallback as for folders, with the general program icon, again into the current
    // port.
    Browsericonausgeben(-3996, rechteck, false);
}
