// Tiles, page and frame series and the low-resolution companion of a save.
#include "fileio/SaveSeries.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvGWorld.h"
#include "fileio/ReplaceContent.h"
#include "fileio/Save.h"
#include "fileio/WriterDispatch.h"
#include "formats/core/CoreWriters.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperCalls.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kKachelmusterslot = 29;  // slot of the long preference strings
// The letters are placeholders that Kachelnamebauen fills: n the base name, x the extension, c the
// column, r the row and # the running tile number. Other characters are copied as they are.
constexpr const char* kStandardkachelmuster = "n-cc-rr.x";
constexpr SInt16 kKopiermodus = 0;        // srcCopy
constexpr SInt16 kDithermodus = 64;       // ditherCopy
constexpr SInt16 kGraustufentabelle = 36; // the system's 16 greys
constexpr OSType kOhneseitensicherung = FourCC("no  ");
constexpr OSType kKeinfilm = FourCC("    ");

Rect Gworldgrenzen(GWorldPtr gw) {
    Rect r{};
    PrvGetGWorldBounds(gw, &r);
    return r;
}

// The rectangle (left, top, width, height) in a buffer's own coordinates.
Rect Imbuffer(GWorldPtr gw, SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe) {
    // The offsets count from the buffer's own top left corner, which need not be at 0, 0. The sums
    // are stored as SInt16, so the resulting edges must stay within 16 bits.
    const Rect g = Gworldgrenzen(gw);
    Rect r;
    r.left = static_cast<SInt16>(g.left + links);
    r.top = static_cast<SInt16>(g.top + oben);
    r.right = static_cast<SInt16>(r.left + breite);
    r.bottom = static_cast<SInt16>(r.top + hoehe);
    return r;
}

void Weissfuellen(GWorldPtr gw) {
    // EraseRect draws into the current port, so the buffer has to be current while it runs; the
    // caller's port is saved before and put back after.
    GWorldRetten();
    PrvSetGWorld(gw);
    const Rect g = Gworldgrenzen(gw);
    EraseRect(&g);
    GWorldRestaurieren();
}

// The table still belongs to the buffer's pixel map, so a caller may pass it on but must not
// dispose of it. Nil when there is no pixel map.
CTabHandle Farbtabellevon(GWorldPtr gw) {
    PixMapHandle pm = GetGWorldPixMap(gw);
    return pm && *pm ? (*pm)->pmTable : nullptr;
}

// The first run of each placeholder in the pattern: its start and length.
struct Lauf {
    char zeichen;
    // Stays npos for a letter that the pattern lacks; no position in the pattern equals npos, so
    // such a run is never matched.
    std::size_t start = std::string::npos;
    std::size_t laenge = 0;
};


// The first `zeichen` characters of a UTF-8 text.
std::string Zeichenkuerzen(std::string_view text, std::size_t zeichen) {
    std::size_t i = 0;
    // Each round takes one lead byte and then its continuation bytes (those of the form 10xxxxxx),
    // so a character is never split. A shorter text comes back whole.
    for (std::size_t n = 0; i < text.size() && n < zeichen; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(text.substr(0, i));
}

std::size_t Zeichenzahl(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// At most `bytes` bytes of a UTF-8 text, ending at a character's end.
std::string Byteskuerzen(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // text[i] is the first byte to be dropped. While it is a continuation byte, the cut would fall
    // inside a character and moves back: "aä" has 3 bytes, and with a limit of 2 only "a" is left.
    std::size_t i = bytes;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return std::string(text.substr(0, i));
}

std::string Utf8(const Str255& macRoman) { return pv::text::MacRomanToUtf8(macRoman.view()); }
std::string Roman(std::string_view utf8) { return pv::text::Utf8ToMacRoman(utf8); }
}  // namespace

// Only what follows the last dot can be an extension, and only if it is all ASCII letters and
// digits. "scan.tar.gz" gives "scan.tar" and "gz"; "No. 5 b" stays whole because of the blanks.
// "scan." loses its dot and has an empty extension.
void Namensendungabtrennen(std::string_view name, std::string& basis, std::string& endung) {
    basis.assign(name);
    endung.clear();
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string_view::npos) return;
    const std::string_view rest = name.substr(punkt + 1);
    for (const char c : rest)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return;
    endung.assign(rest);
    basis.resize(punkt);
}

// ---- Tiles

Kachelgeometrie Kachelgeometrieberechnen(SInt32 w, SInt32 h, bool nachanzahl, SInt32 lang, SInt32 kurz,
                                         SInt32 kachelbreite, SInt32 kachelhoehe) {
    // By number, `lang` counts the tiles along the longer side and `kurz` those along the shorter
    // one; a square counts as upright. 1000 x 700 with 3 and 2 gives 3 columns and 2 rows of tiles
    // 334 x 350.
    Kachelgeometrie k;
    w = std::max<SInt32>(w, 1);
    h = std::max<SInt32>(h, 1);
    if (nachanzahl) {
        lang = std::max<SInt32>(lang, 1);
        kurz = std::max<SInt32>(kurz, 1);
        const SInt32 spalten = h >= w ? kurz : lang;
        const SInt32 zeilen = h >= w ? lang : kurz;
        // Rounded up, so that a remainder makes the last tile smaller instead of adding a column.
        // The grid can end up with fewer columns than asked for: 10 pixels in 6 columns give tiles
        // 2 wide, and so 5 columns.
        k.breite = w / spalten + (w % spalten != 0 && spalten >= 2 ? 1 : 0);
        k.hoehe = h / zeilen + (h % zeilen != 0 && zeilen >= 2 ? 1 : 0);
    } else {
        // A tile is never larger than the image, so an oversized setting yields a single tile of
        // the image's size.
        k.breite = std::min(w, std::max<SInt32>(kachelbreite, 1));
        k.hoehe = std::min(h, std::max<SInt32>(kachelhoehe, 1));
    }
    k.breite = std::max<SInt32>(k.breite, 1);
    k.hoehe = std::max<SInt32>(k.hoehe, 1);
    // The grid is counted again from the final tile size, with a started tile at the right or
    // bottom edge counting as a whole one.
    k.quer = w / k.breite + (w % k.breite != 0 ? 1 : 0);
    k.hoch = h / k.hoehe + (h % k.hoehe != 0 ? 1 : 0);
    return k;
}

namespace {
std::string Kachelnamebauen(const Str255& muster, SInt32 spalte, SInt32 zeile, SInt32 nummer, std::string_view basis,
                            std::string_view endung) {
    // Every placeholder run is found in the pattern itself, so that an
    // extension or a base name put in for one run never counts as another.
    const std::string m = muster.str();
    // The order matters: the first three entries match the numbers in `zahlen` by index, entry 3
    // is the extension and entry 4 the base name.
    Lauf laeufe[] = {{'c'}, {'r'}, {'#'}, {'x'}, {'n'}};
    for (Lauf& l : laeufe) {
        // Only the first run of a letter is a placeholder. In "cc-c" the first two characters
        // become the column, and the last c is copied as a plain letter.
        l.start = m.find(l.zeichen);
        if (l.start == std::string::npos) continue;
        while (l.start + l.laenge < m.size() && m[l.start + l.laenge] == l.zeichen) ++l.laenge;
    }
    const SInt32 zahlen[] = {spalte, zeile, nummer};
    std::string aus;
    for (std::size_t i = 0; i < m.size();) {
        const Lauf* treffer = nullptr;
        std::size_t index = 0;
        for (std::size_t j = 0; j < std::size(laeufe); ++j) {
            if (laeufe[j].start == i) {
                treffer = &laeufe[j];
                index = j;
            }
        }
        if (!treffer) {
            aus.push_back(m[i++]);
            continue;
        }
        if (index < 3) {
            // Replacechars gets this run alone, as a string of its own, so it cannot touch letters
            // elsewhere in the name.
            Str255 lauf(std::string(treffer->laenge, treffer->zeichen));
            pv::services::Replacechars(treffer->zeichen, lauf, zahlen[index]);
            aus += lauf.str();
        } else {
            // The length of an x or n run does not matter: "nnn" puts in the base name once.
            aus += index == 3 ? endung : basis;
        }
        i += treffer->laenge;
    }
    return aus;
}
}  // namespace

Str63 Kachelname(const Str255& muster, SInt32 spalte, SInt32 zeile, SInt32 nummer, const Str255& basis,
                 const Str255& endung) {
    return Str63(Kachelnamebauen(muster, spalte, zeile, nummer, basis.view(), endung.view()));
}

std::string Kachelname(const Str255& muster, SInt32 spalte, SInt32 zeile, SInt32 nummer, std::string_view basis,
                       std::string_view endung) {
    // The limit counts bytes, not characters, and the cut falls at the end of the name.
    return Byteskuerzen(Kachelnamebauen(muster, spalte, zeile, nummer, basis, endung), 255);
}

Str255 Kachelmuster() {
    Str255 muster;
    if (G_prefstrptr) muster = G_prefstrptr->str[kKachelmusterslot];
    if (muster.empty()) muster.assign(kStandardkachelmuster);
    return muster;
}

// Cuts the source into tiles and writes each through Einzelschreiben, using one buffer for all of
// them. The first failure ends the loop and gives false; tiles written before it are not removed
// here.
bool Kachelnschreiben(Speicherauftrag& auftrag, GWorldPtr quelle, SInt32 w, SInt32 h) {
    const Parameterrec* p = G_origingParameterPtr;
    if (!p || !quelle) return false;
    const Kachelgeometrie k = Kachelgeometrieberechnen(w, h, p->Savesplitkind != 0, p->Savesplitlong,
                                                       p->Savesplitshort, p->Savesplitwidth, p->Savesplitheight);
    GWorldPtr kachel = nullptr;
    // The buffer takes the source's depth and colour table, so that the plain copy below needs no
    // change of colours.
    const SInt32 status = PrvNewGWorld(&kachel, k.breite, k.hoehe, PrvGetPixelDepth(quelle), Farbtabellevon(quelle));
    if (status != 0 || !kachel) {
        // A nil buffer with status 0 still has to show an error, so it is reported as memFullErr.
        Systemalrtausfuehren(static_cast<SInt16>(status != 0 ? status : memFullErr), Str255(auftrag.ziel.name),
                             auftrag.modus);
        return false;
    }
    PrvLockGWorld(kachel);

    // The tiles are named after the whole name chosen for the target.
    std::string basis, endung;
    Namensendungabtrennen(auftrag.ganzername.empty() ? Dateinameholen(auftrag.ziel) : auftrag.ganzername, basis, endung);
    const Str255 muster = Kachelmuster();
    const SInt32 anzahl = k.quer * k.hoch;
    bool ok = true;
    for (SInt32 nummer = 1; nummer <= anzahl && ok; ++nummer) {
        // Tiles run row by row from the top left. With 3 columns, number 5 gives t = 4, which is
        // column index 1 and row index 1; the name gets both counted from 1, so column 2 and row
        // 2.
        const SInt32 t = nummer - 1;
        const SInt32 links = (t % k.quer) * k.breite;
        const SInt32 oben = (t / k.quer) * k.hoehe;
        // Tiles at the right and bottom edges take only what is left: at 1000 pixels and tiles of
        // 334, the third starts at 668 and is 332 wide.
        const SInt32 breite = std::min(k.breite, w - links);
        const SInt32 hoehe = std::min(k.hoehe, h - oben);
        const FSSpec ziel =
            Nachbarspec(auftrag.ziel, Kachelname(muster, t % k.quer + 1, t / k.quer + 1, nummer, basis, endung));

        // The buffer is reused, so without this the area beyond a smaller edge tile would still
        // hold pixels of the tile before.
        Weissfuellen(kachel);
        Prvcopybitsgworldtogworld(quelle, kachel, Imbuffer(quelle, links, oben, breite, hoehe),
                                  Imbuffer(kachel, 0, 0, breite, hoehe), kKopiermodus, nullptr);
        ok = Einzelschreiben(auftrag, kachel, breite, hoehe, ziel, true);
    }
    PrvUnlockGWorld(kachel);
    PrvDisposeGWorld(&kachel);
    return ok;
}

// ---- Page and frame series

Str63 Seriendateiname(const Str63& zielname, SInt32 nummer) {
    // The name goes through UTF-8 and back, so that both forms share one set of rules for
    // shortening.
    return Str63(Roman(Seriendateiname(Utf8(Str255(zielname)), nummer)));
}

std::string Seriendateiname(std::string_view zielname, SInt32 nummer) {
    std::string basis, endung;
    Namensendungabtrennen(zielname, basis, endung);
    // Keeps the name within 31 characters while the number has five digits: with "tiff" the base
    // may have 20, and 20 + 1 + 5 + 1 + 4 is 31. At least one character of the base is kept,
    // however long the extension.
    const std::size_t hoechstens = std::size_t(std::max<int>(1, 24 - int(endung.size())));
    if (Zeichenzahl(basis) > hoechstens) basis = Zeichenkuerzen(basis, hoechstens);
    std::string ziffern = std::to_string(std::max<SInt32>(nummer, 0));
    // Padded to five digits so that the files sort in page order: "Scan.tif" with 7 becomes
    // "Scan.00007.tif". Longer numbers are kept whole, and negative ones count as 0.
    if (ziffern.size() < 5) ziffern.insert(0, 5 - ziffern.size(), '0');
    std::string name = basis + "." + ziffern;
    if (!endung.empty()) name += "." + endung;
    return name;
}

// Makes `seite` the page held in the image record. The caller passes the same `s` for the whole
// series, since it carries the edited page from call to call, and releases it with
// Seitensicherungfreigeben. False means that the page could not be shown.
bool Seiteanzeigen(Bildrec* bild, SInt32 seite, Seitensicherung& s) {
    if (!bild) return false;
    if (seite == bild->Seitenindex) return true;
    // Only one page is ever kept: once `s` holds a buffer, later page changes leave it alone, even
    // if the changed flag is still set.
    if (!s.gworld && bild->Bildveraendert && bild->Bildgworld) {
        // The page shown carries edits: keep a copy, so that they are written
        // when its turn comes and shown again afterwards.
        std::copy(std::begin(bild->Bildpalette), std::end(bild->Bildpalette), s.palette);
        s.breite = bild->Bildbreite;
        s.hoehe = bild->Bildhoehe;
        s.tiefe = bild->Bildtiefe;
        if (Prvnewgworldandctab(&s.gworld, s.breite, s.hoehe, static_cast<SInt16>(s.tiefe), s.palette,
                                &s.farbtabelle) == 0) {
            Prvcopybitsgworldtogworld(bild->Bildgworld, s.gworld, Gworldgrenzen(bild->Bildgworld),
                                      Gworldgrenzen(s.gworld), kKopiermodus, nullptr);
            s.index = bild->Seitenindex;
        } else {
            Seitensicherungfreigeben(s);
            return false;  // the edits could not be kept: no other page may replace them
        }
    }
    // The kept page is restored from a new copy, not by handing over the buffer in `s`, so that it
    // can be shown more than once. The copy is made before the old buffer goes, so a failed
    // allocation leaves the image as it was.
    if (s.gworld && seite == s.index) {
        GWorldPtr neu = nullptr;
        CTabHandle tabelle = nullptr;
        if (Prvnewgworldandctab(&neu, s.breite, s.hoehe, static_cast<SInt16>(s.tiefe), s.palette, &tabelle) != 0) {
            PrvDisposeCTab(&tabelle);
            return false;
        }
        Prvcopybitsgworldtogworld(s.gworld, neu, Gworldgrenzen(s.gworld), Gworldgrenzen(neu), kKopiermodus, nullptr);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        bild->Bildgworld = neu;
        bild->Bildfarbtabelle = tabelle;
        std::copy(std::begin(s.palette), std::end(s.palette), bild->Bildpalette);
        bild->Bildbreite = s.breite;
        bild->Bildhoehe = s.hoehe;
        bild->Bildtiefe = s.tiefe;
        bild->Seitenindex = seite;
        return true;
    }
    return Seitenwechselausfuehren(bild, kOhneseitensicherung, seite);
}

// Also called when building the copy failed halfway, so it must cope with a record that is only
// partly filled.
void Seitensicherungfreigeben(Seitensicherung& s) {
    PrvDisposeGWorld(&s.gworld);
    PrvDisposeCTab(&s.farbtabelle);
    s.index = -1;
}

// Kind 2 uses the given number of video frames; kind 1 takes one frame per `intervall`
// milliseconds, rounded to the nearest count. A duration of 3000 at 600 units a second is 5
// seconds, which at 500 ms gives 10 frames. Other kinds give 0.
SInt32 Filmserienanzahl(SInt32 art, SInt32 dauer, SInt32 zeitskala, SInt32 intervall, SInt32 videobilder) {
    if (art == 2) return std::max<SInt32>(videobilder, 0);
    if (art != 1 || dauer <= 0 || zeitskala <= 0) return 0;
    const double anzahl = double(dauer) * 1000.0 / zeitskala / std::max<SInt32>(intervall, 1);
    return static_cast<SInt32>(std::lround(anzahl));
}

SInt32 Filmserienzeit(SInt32 i, SInt32 zeitskala, SInt32 intervall) {
    // Frame i in the film's time units: frame 3 at 600 units a second and 500 ms is 900. The
    // product is formed in double because it could overflow 32 bits.
    return static_cast<SInt32>(std::lround(double(i) * zeitskala * intervall / 1000.0));
}

// ---- The low-resolution companion

Str63 Lowsrcname(const Str63& zielname) { return Str63(Roman(Lowsrcname(Utf8(Str255(zielname))))); }

std::string Lowsrcname(std::string_view zielname) {
    std::string basis, endung;
    Namensendungabtrennen(zielname, basis, endung);
    constexpr std::string_view kAnhang = "_low.gif";
    // The suffix has 8 characters, so a base of up to 23 fits in 31 and stays whole; a longer one
    // is cut to 23. "photo.jpg" becomes "photo_low.gif".
    if (Zeichenzahl(basis) + kAnhang.size() >= 32) basis = Zeichenkuerzen(basis, 23);
    return basis + std::string(kAnhang);
}

std::string Dateinameholen(const FSSpec& datei) {
    std::string name;
    // The sources are tried in order and the first to give a name wins; the plain conversion from
    // Mac Roman is the last resort.
    if (pv::files::StandInDiskName(datei.name.view(), name)) return name;
    if (pv::files::MacNameToDisk(datei.name.view(), name) == noErr) return name;
    return Utf8(Str255(datei.name));
}

FSSpec Nachbarspec(const FSSpec& nachbar, const std::string& name) {
    FSSpec spec = nachbar;
    std::string mac;
    // The usual case: the name has a Mac form, so only the name changes and the volume and folder
    // of the neighbour are kept.
    if (pv::files::DiskNameToMac(name, mac) == noErr) {
        spec.name = Str63(mac);
        return spec;
    }
    std::string pfad;
    FSSpec lang;
    if (pv::files::SpecToPath(nachbar, pfad) == noErr) {
        const std::size_t schnitt = pfad.rfind('/');
        // Replaces the last part of the neighbour's path by the new name. fnfErr is accepted as
        // well, because a file about to be written need not exist yet.
        const OSErr err = pv::files::PathToSpec(pfad.substr(0, schnitt == std::string::npos ? 0 : schnitt + 1) + name, lang);
        if (err == noErr || err == fnfErr) return lang;
    }
    spec.name = Str63(Roman(name));
    return spec;
}

// Writes a 4-bit grey GIF beside the target. There is no result: when the grey table or the buffer
// cannot be had, it returns quietly without a companion.
void Lowsrcspeichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !quelle || breite < 1 || hoehe < 1) return;
    const FSSpec begleiter = Nachbarspec(ziel, Lowsrcname(Dateinameholen(ziel)));

    CTabHandle grau = GetCTable(kGraustufentabelle);
    GWorldPtr gw = nullptr;
    if (!grau || PrvNewGWorld(&gw, breite, hoehe, 4, grau) != 0 || !gw) {
        if (grau) DisposeCTable(grau);
        return;
    }
    RGBColor gesichert[256];
    // Gifeinpacken is given the image record itself, so the palette in it is swapped for the greys
    // and put back at the end. A return added between the swap and the last line would leave the
    // image with the wrong colours.
    std::copy(std::begin(bild->Bildpalette), std::end(bild->Bildpalette), gesichert);
    // ctSize is the number of entries less one, hence the + 1. The cap matches the 16 values that
    // 4 bits can hold; palette entries from 16 on are left alone.
    const SInt32 eintraege = std::min<SInt32>((*grau)->ctSize + 1, 16);
    for (SInt32 i = 0; i < eintraege; ++i) bild->Bildpalette[i] = (*grau)->ctTable[i].rgb;

    PrvLockGWorld(gw);
    Weissfuellen(gw);
    {
        // The source is locked for this copy only; the lock ends with the block, before the GIF is
        // written.
        pv::bridges::GWorldLock gesperrt(quelle);
        Prvcopybitsgworldtogworld(quelle, gw, Imbuffer(quelle, 0, 0, breite, hoehe), Imbuffer(gw, 0, 0, breite, hoehe),
                                  kDithermodus, nullptr);
    }
    const OSType filmtyp = bild->Filmtyp;
    // The film type is blanked only for the duration of the call and must be restored, since the
    // record lives on after the save.
    bild->Filmtyp = kKeinfilm;
    Gifeinpacken(bild, gw, breite, hoehe, begleiter, false, false, true, modus, prozent);
    bild->Filmtyp = filmtyp;

    PrvUnlockGWorld(gw);
    PrvDisposeGWorld(&gw);
    DisposeCTable(grau);
    std::copy(std::begin(gesichert), std::end(gesichert), bild->Bildpalette);
}
