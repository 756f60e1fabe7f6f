// Shared pieces of the browser's export commands (see ExportSupport.h).
#include "browser/ExportSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "browser/BrowserCopy.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/NewImage.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "windows/CloseImage.h"

namespace pv::browserexport {

// Walks the browser's linked list and returns its marked entries in list order. A null browser
// gives an empty list. Each result keeps a bare pointer to its list entry, so it must not outlive
// the browser's entries.
std::vector<Gewaehlt> Auswahl(const Browserrec* browser, bool mitordnern) {
    std::vector<Gewaehlt> liste;
    if (!browser) return liste;
    for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        const bool ordner = e->Eintragsart == 1;
        if (ordner && !mitordnern) continue;
        // From here on an entry is of kind 0, or of kind 1 when folders were asked for.
        if (e->Eintragsart != 0 && !ordner) continue;
        Gewaehlt g;
        // An entry that cannot be turned into a path is dropped without a message, so the result
        // may be shorter than the marked selection.
        if (pv::files::SpecToPath(FSSpec{e->Volumenummer, e->Elternordnerid, e->Dateiname}, g.pfad) != noErr) continue;
        g.ordner = ordner;
        g.eintrag = e;
        liste.push_back(std::move(g));
    }
    return liste;
}

// An empty string stands for each kind of failure: no browser, folder ID 0 or an ID that does not
// resolve.
std::string Browserordnerpfad(const Browserrec* browser) {
    std::string pfad;
    if (!browser || browser->Ordnerid == 0 || pv::files::DirIDToPath(browser->Ordnerid, pfad) != noErr) return {};
    return pfad;
}

// Compares device and inode instead of text, so different spellings of a path or a symbolic link
// to the folder still match. False also covers an empty path or one that cannot be read.
bool Gleicherordner(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string Ordnerwaehlen(SInt16 prompt) {
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    std::string pfad;
    if (!Pfadholen(volume, ordner, name, nullptr, prompt) || pv::files::DirIDToPath(ordner, pfad) != noErr) return {};
    return pfad;
}

// Returns an empty string both when nothing was chosen and when the choice is the browser's own
// folder; the alert appears only in the second case. If the browser has no resolvable folder, the
// comparison fails and the choice is accepted.
std::string Exportordnerwaehlen(const Browserrec* browser, SInt16 prompt) {
    constexpr SInt16 kEigenerordner = 284;  // the folder the browser shows
    const std::string ordner = Ordnerwaehlen(prompt);
    if (ordner.empty() || !Gleicherordner(ordner, Browserordnerpfad(browser))) return ordner;
    ALRTOK(kEigenerordner, Str255(), Str255(), 0);
    return {};
}

// The caller owns the returned image and gives it back through Bildfreigeben.
Bildrec* Leiseladen(const std::string& pfad) {
    FSSpec spec{};
    if (pv::files::PathToSpec(pfad, spec) != noErr) return nullptr;
    Bildrec* bild = nullptr;
    // Success of the loader alone is not enough: callers count on a pixel buffer of at least 1 by
    // 1. A record that misses this is released here, so null is the only failure result.
    if (!Bildladen(1, bild, true, spec, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !bild ||
        !bild->Bildgworld || bild->Bildbreite < 1 || bild->Bildhoehe < 1) {
        if (bild) Fensterinhaltloeschen(bild);
        return nullptr;
    }
    return bild;
}

// Takes the pointer by reference and clears it, so a second call with the same variable does
// nothing.
void Bildfreigeben(Bildrec*& bild) {
    if (bild) Fensterinhaltloeschen(bild);
    bild = nullptr;
}

bool Auf32bitohnealpha(Bildrec* bild) {
    if (!bild) return false;
    if (bild->Bildtiefe != 32) {
        // Without loaded preferences, the dither and colour table settings all count as 0.
        const Parameterrec* p = G_origingParameterPtr;
        if (!Farbtiefeaendern(bild, 32, false, false, false, 1, p ? p->Editditherduringcolordepthchange : 0,
                              p ? p->Editcalcualateoptimalcolors : 0, p ? p->Editcolorsatbeginning : 0,
                              SInt16(p ? p->Colorreductionreserveindex : 0)))
            return false;
    }
    Alphakanalentfernen(bild);
    bild->Farbmodus = 4;
    return bild->Bildtiefe == 32 && bild->Bildgworld;
}

// Scales by averaging: each target pixel gets the mean of the source pixels its area touches, each
// at full weight. Shrinking 5 columns to 2 gives a step of 2.5, so target 0 averages columns 0 to
// 2 and target 1 columns 2 to 4; column 2 counts in both.
void Teilzeichnen(GWorldPtr von, const Rect& quelle, GWorldPtr nach, const Rect& ziel) {
    if (!von || !nach || PrvGetPixelDepth(von) != 32 || PrvGetPixelDepth(nach) != 32) return;
    SInt32 qb = 0, qh = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(von, &qb, &qh);
    PrvGetGWorldSize(nach, &zb, &zh);
    const double sx0 = quelle.left, sy0 = quelle.top;
    const double sw = quelle.right - quelle.left, sh = quelle.bottom - quelle.top;
    const double dw = ziel.right - ziel.left, dh = ziel.bottom - ziel.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    pv::bridges::GWorldLock l1(von), l2(nach);
    const UInt8* qbasis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(von));
    UInt8* zbasis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(nach));
    const std::size_t qzb = std::size_t(PrvGetRowBytes(von)), zzb = std::size_t(PrvGetRowBytes(nach));
    if (!qbasis || !zbasis) return;
    const double fx = sw / dw, fy = sh / dh;
    // Only the loop is clipped to the target buffer. Source positions are still measured from the
    // unclipped rectangle, so a picture that sticks out is cut off and not squeezed.
    const SInt32 y0 = std::max<SInt32>(ziel.top, 0), y1 = std::min<SInt32>(ziel.bottom, zh);
    const SInt32 x0 = std::max<SInt32>(ziel.left, 0), x1 = std::min<SInt32>(ziel.right, zb);
    for (SInt32 y = y0; y < y1; ++y) {
        const double a = sy0 + (y - ziel.top) * fy;
        SInt32 ya = SInt32(a), ye = SInt32(a + fy + 0.999999);
        ya = std::clamp<SInt32>(ya, 0, qh - 1);
        // The end is exclusive and at least one past the start, which keeps n above 0 for the
        // division below. When enlarging, this repeats source pixels.
        ye = std::clamp<SInt32>(std::max(ye, ya + 1), 1, qh);
        UInt8* z = zbasis + zzb * std::size_t(y);
        for (SInt32 x = x0; x < x1; ++x) {
            const double b = sx0 + (x - ziel.left) * fx;
            SInt32 xa = SInt32(b), xe = SInt32(b + fx + 0.999999);
            xa = std::clamp<SInt32>(xa, 0, qb - 1);
            xe = std::clamp<SInt32>(std::max(xe, xa + 1), 1, qb);
            UInt32 summe[4] = {0, 0, 0, 0}, n = 0;
            for (SInt32 v = ya; v < ye; ++v) {
                const UInt8* q = qbasis + qzb * std::size_t(v) + std::size_t(xa) * 4;
                for (SInt32 u = xa; u < xe; ++u, q += 4, ++n)
                    for (int k = 0; k < 4; ++k) summe[k] += q[k];
            }
            UInt8* p = z + std::size_t(x) * 4;
            // Adding half of n rounds to nearest: a sum of 7 over 4 pixels gives 9 / 4 = 2, where
            // plain division would give 1.
            for (int k = 0; k < 4; ++k) p[k] = UInt8((summe[k] + n / 2) / n);
        }
    }
}

// The caller owns the new buffer until it is handed on, for instance to Pixelersetzen.
GWorldPtr Neuerpuffer(SInt32 breite, SInt32 hoehe, UInt8 rot, UInt8 gruen, UInt8 blau) {
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, breite, hoehe, 32, nullptr) != noErr || !gw) return nullptr;
    pv::bridges::GWorldLock lock(gw);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t zb = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < hoehe; ++y) {
        // Rows are found through the row bytes, since a row may be longer than its pixels need.
        UInt8* p = basis + zb * std::size_t(y);
        for (SInt32 x = 0; x < breite; ++x, p += 4) {
            p[0] = 0;
            p[1] = rot;
            p[2] = gruen;
            p[3] = blau;
        }
    }
    return gw;
}

// The image takes over the buffer, which must be 32 bits deep and not the one the image already
// holds, because that one is disposed of first. If either argument is null, nothing changes hands.
void Pixelersetzen(Bildrec* bild, GWorldPtr puffer) {
    if (!bild || !puffer) return;
    Alphakanalentfernen(bild);
    if (bild->Bildgworld) PrvDisposeGWorld(&bild->Bildgworld);
    if (bild->Bildfarbtabelle) {
        DisposeCTable(bild->Bildfarbtabelle);
        bild->Bildfarbtabelle = nullptr;
    }
    bild->Bildgworld = puffer;
    PrvGetGWorldSize(puffer, &bild->Bildbreite, &bild->Bildhoehe);
    bild->Bildtiefe = 32;
    bild->Farbmodus = 4;
    bild->Jpegunveraendert = false;
    bild->Bildveraendert = true;
}

// Also changes the image record itself: format code, quality and, unless the caller keeps its own,
// a resolution of 72. These changes stay after the call.
bool Jpegschreiben(Bildrec* bild, const std::string& pfad, SInt32 qualitaet, bool metadaten, bool eigeneaufloesung) {
    if (!bild || !bild->Bildgworld) return false;
    FSSpec ziel{};
    const OSErr err = pv::files::PathToSpec(pfad, ziel);
    // A target that does not exist yet is the normal case, so fnfErr is let through.
    if (err != noErr && err != fnfErr) return false;
    if (!eigeneaufloesung) bild->Aufloesungx = bild->Aufloesungy = 72;
    bild->Formatcode = FourCC("JPEG");
    bild->Quellqualitaetprozent = qualitaet;
    bild->Jpegunveraendert = false;
    Speichereinstellungen e{};
    Setdefaultsaveprefs(e);
    // Follows the defaults, which would otherwise overwrite it. A quality of 0 is written as 1 and
    // 120 as 100, while the record keeps the number as passed.
    Speicherwortsetzen(e, kSpJpegqualitaet, std::clamp<SInt32>(qualitaet, 1, 100));
    Speicherwortsetzen(e, kSpJpegkodierung, 0);
    Speicherwortsetzen(e, kSpJpegverkleinern, 0);
    Speicherwortsetzen(e, kSpJpegqualitaetsenken, 0);
    for (SInt32 teil : {kSpJpegexif, kSpJpegiptc, kSpJpegxmp, kSpJpegprofil, kSpJpegkommentar})
        Speicherwortsetzen(e, teil, metadaten ? 1 : 0);
    Speicherwortsetzen(e, kSpJpegpixelmassebehalten, 1);
    return Jfifeinpacken(bild, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, ziel, false, false, 1, nullptr,
                         Str255(ziel.name), e);
}

bool Dateikopieren(const std::string& quelle, const std::string& ordner) {
    FSSpec q{};
    SInt32 id = 0;
    if (pv::files::PathToSpec(quelle, q) != noErr || pv::files::PathToDirID(ordner, id) != noErr) return false;
    FSSpec ziel{q.vRefNum, id, q.name};
    HFSUniStr255 uni{};
    const std::u16string u = pv::files::DiskNameToUnicode(Dateiname(quelle));
    // The name record holds at most 255 UTF-16 units; a longer name is cut.
    uni.length = UInt16(std::min<std::size_t>(u.size(), 255));
    std::copy_n(u.begin(), uni.length, uni.unicode);
    UInt8 abgebrochen = 0;
    SInt64 erledigt = 0;
    // A copy that was cancelled counts as failed even if the copy routine reports success.
    return Browserdokopieren(q, ziel, uni, 1, 0, 0, abgebrochen, erledigt, 0, false, false, nullptr, false, false) &&
           !abgebrochen;
}

// Pads to four digits: 7 after "A" gives "A0007.JPG", and 12345 keeps its five digits. Text beyond
// 31 characters is cut from the end, extension first.
std::string Nummername(const char* prefix, SInt32 nummer) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d.JPG", prefix, int(nummer));
    return text;
}

// Expects a bare name, since a dot in a folder name would count too. "a.tar.gz" gives "gz"; ".abc"
// and "abc" give an empty string.
std::string Endung(const std::string& name) {
    const std::size_t punkt = name.rfind('.');
    return punkt == std::string::npos || punkt == 0 ? std::string() : name.substr(punkt + 1);
}

std::string Ohneendung(const std::string& name) {
    const std::size_t punkt = name.rfind('.');
    return punkt == std::string::npos || punkt == 0 ? name : name.substr(0, punkt);
}

std::string Dateiname(const std::string& pfad) {
    const std::size_t s = pfad.find_last_of('/');
    return s == std::string::npos ? pfad : pfad.substr(s + 1);
}

// Looks at the link itself, so a symbolic link with a missing target still counts as existing,
// whereas Istordner follows links.
bool Existiert(const std::string& pfad) {
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) == 0;
}

bool Istordner(const std::string& pfad) {
    struct stat st {};
    return ::stat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace pv::browserexport

namespace pv::browserexport::detail {
namespace {
std::string& Exportlauftext() {
    static std::string text;
    return text;
}
}  // namespace
// Keeps only the latest call, as text such as "Name(3)"; a null or empty routine clears it.
void Laufmerken(const char* routine, SInt32 zahl) {
    Exportlauftext() = routine && *routine ? std::string(routine) + "(" + std::to_string(zahl) + ")" : std::string();
}
// The reference shows the shared text itself, so the next Laufmerken changes what the caller sees;
// copy it to keep it.
const std::string& Letzterlauf() { return Exportlauftext(); }
}  // namespace pv::browserexport::detail
