// The icon wall (see IconWall.h).
#include "browser/IconWall.h"

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// Every resource of a tile is added under this id, where the Finder looks for a file's custom
// icon.
constexpr SInt16 kIconWallIconid = -16455;
constexpr SInt16 kIconWallTitelwand = 577;          // program string: writing the icon wall
constexpr SInt16 kIconWallMeldungzuvielekacheln = 1947;
// Tile side in pixels. The row widths and data sizes below (128, 32, 16 and 4 bytes, 1024 pixels)
// are literals that follow from it and must change with it.
constexpr SInt32 kIconWallKachel = 32;

// Only depths up to 8 bits get a colour table; 32 bits passes none. The caller owns the result and
// must test it for null.
GWorldPtr IconWallPuffer(SInt32 breite, SInt32 hoehe, SInt16 tiefe) {
    CTabHandle tabelle = tiefe <= 8 ? GetCTable(tiefe) : nullptr;
    GWorldPtr gw = nullptr;
    const SInt32 err = PrvNewGWorld(&gw, breite, hoehe, tiefe, tabelle);
    if (tabelle) DisposeCTable(tabelle);
    return err == noErr ? gw : nullptr;
}

// The bytes of one tile (32 rows of `zeilenbytes` from column `spalte`).
std::vector<UInt8> IconWallKachel(GWorldPtr gw, SInt32 zeile, SInt32 spalte, SInt32 zeilenbytes) {
    std::vector<UInt8> v(std::size_t(zeilenbytes) * kIconWallKachel);
    const UInt8* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    // Rows lie rb bytes apart in the offscreen but zeilenbytes apart in the result, so they are
    // copied one by one. For tile row 1, column 2 at 32 bytes a row, the first copy starts at
    // basis + 32 * rb + 64. The pixels must be locked by the caller.
    for (SInt32 y = 0; y < kIconWallKachel; ++y)
        std::memcpy(&v[std::size_t(y * zeilenbytes)], basis + (zeile * kIconWallKachel + y) * rb + spalte * zeilenbytes,
                    std::size_t(zeilenbytes));
    return v;
}

Handle IconWallGriff(const std::vector<UInt8>& v) {
    Handle h = NewHandle(Size(v.size()));
    if (h) std::memcpy(*h, v.data(), v.size());
    return h;
}

// Works on the current resource file, so the caller selects the tile's file with UseResFile first.
OSErr IconWallHinzufuegen(const std::vector<UInt8>& v, OSType typ) {
    Handle h = IconWallGriff(v);
    if (!h) return memFullErr;
    if (Handle alt = Get1Resource(typ, kIconWallIconid)) {
        // RemoveResource only takes the old resource out of the map; its memory has to be released
        // separately.
        RemoveResource(alt);
        DisposeHandle(alt);
    }
    AddResource(h, typ, kIconWallIconid, Str255());
    const OSErr err = ResError();
    // After a successful AddResource the handle belongs to the resource file; only a refused one
    // is still ours to dispose.
    if (err != noErr) DisposeHandle(h);
    return err;
}

}  // namespace

Str255 Iconwandname(SInt32 n) {
    std::string name;
    // The highest bit comes first: tile 5 gives nine tabs, a space, a tab and a space. Since a tab
    // is a smaller code than a space, names compared by character code sort in tile order.
    for (int i = 1; i <= 12; ++i) name += ((n >> (12 - i)) & 1) ? ' ' : '\t';
    return Str255(name);
}

Handle Iconwandfamilie(const UInt8* icnmaske, const UInt8* icl4, const UInt8* icl8, const UInt8* il32,
                       const UInt8* l8mk) {
    std::vector<UInt8> v;
    auto be32 = [&](UInt32 x) {
        // Writes the highest byte first whatever the byte order of the machine, as the family
        // format requires.
        for (int s = 24; s >= 0; s -= 8) v.push_back(UInt8(x >> s));
    };
    auto element = [&](const char* typ, const UInt8* daten, UInt32 laenge) {
        for (int i = 0; i < 4; ++i) v.push_back(UInt8(typ[i]));
        // The stored length includes the element's own 8-byte header, so ICN# with 256 data bytes
        // stores 264.
        be32(laenge + 8);
        v.insert(v.end(), daten, daten + laenge);
    };
    v.insert(v.end(), {'i', 'c', 'n', 's'});
    // The total length: 8 bytes of family header, five element headers of 8 and 6,912 data bytes.
    // It must be changed when an element is added, dropped or resized.
    be32(6960);
    element("ICN#", icnmaske, 256);
    element("icl4", icl4, 512);
    element("icl8", icl8, 1024);
    element("il32", il32, 4096);
    element("l8mk", l8mk, 1024);
    return IconWallGriff(v);
}

// Renders the source once at each of four depths, then cuts matching 32 x 32 pieces out of the
// four buffers and writes a file per piece. The first error or a cancel ends the loops; tiles
// already written stay in the folder.
bool Iconwandeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                       SInt32 modus, Prozentdialogrec* prozent) {
    if (!quelle || breite < 1 || hoehe < 1) return false;
    // Rounds up, so a partly filled last column still gets its tile: 100 pixels give 4 columns,
    // the last with 4 image pixels.
    const SInt32 spalten = (breite + kIconWallKachel - 1) / kIconWallKachel;
    const SInt32 zeilen = (hoehe + kIconWallKachel - 1) / kIconWallKachel;
    // Only 4,096 names exist; a larger wall would overwrite its own tiles.
    if (SInt64(spalten) * zeilen > kIconwandhoechstzahl) {
        ALRTOK(kIconWallMeldungzuvielekacheln, Str255(ziel.name), Str255(), modus);
        return false;
    }
    const Parameterrec& p = pv::prefs::Settings();
    if (prozent) {
        Infotitelausgebennr(prozent, kIconWallTitelwand);
        Prozentbalkenzeichnen(prozent, true);
    }
    const SInt32 w = spalten * kIconWallKachel, h = zeilen * kIconWallKachel;
    // The order 32, 8, 4, 1 bit is relied on by index, both when copying and when cutting tiles.
    GWorldPtr puffer[4] = {IconWallPuffer(w, h, 32), IconWallPuffer(w, h, 8), IconWallPuffer(w, h, 4),
                           IconWallPuffer(w, h, 1)};
    OSErr status = noErr;
    for (GWorldPtr gw : puffer)
        if (!gw) status = memFullErr;
    if (status == noErr) {
        const Rect ganz{0, 0, SInt16(h), SInt16(w)};
        Rect von;
        PrvGetGWorldBounds(quelle, &von);
        // The target rectangle has the source's own size, not the wall's, so the image is copied
        // unscaled to the top left and the rest of the edge tiles keeps the erased background.
        const Rect nach{0, 0, SInt16(von.bottom - von.top), SInt16(von.right - von.left)};
        for (int i = 0; i < 4; ++i) {
            GWorldRetten();
            {
                pv::bridges::GWorldLock a(quelle), b(puffer[i]);
                PrvSetGWorld(puffer[i]);
                EraseRect(&ganz);
                Prvcopybitsgworldtogworld(quelle, puffer[i], von, nach, i == 0 ? srcCopy : ditherCopy, nullptr);
            }
            GWorldRestaurieren();
        }
        // The tile loop reads through the base addresses, so the buffers stay locked until they
        // are disposed.
        for (GWorldPtr gw : puffer) PrvLockGWorld(gw);
    }
    // The transparent colour, when it counts.
    const bool transparenz = bild && bild->Transparenzaktiv && p.Saveignoretransparenyforicon == 0;
    RGBColor t{};
    // Indexed images name their transparent colour by palette entry, deeper ones store it
    // directly.
    if (transparenz)
        t = bild->Bildtiefe <= 8 ? bild->Bildpalette[bild->Transparenzindex & 0xFF] : bild->Transparenzfarbe;
    if (status == noErr) {
        // The resulting spec is not used; the call tests that the target folder can be found
        // before a tile is written.
        FSSpec ordner{};
        status = FSMakeFSSpec(ziel.vRefNum, ziel.parID, Str255(), &ordner) == noErr ? noErr : OSErr(dirNFErr);
    }
    // Counts skipped blank tiles too, so a tile's name always matches its position in the grid.
    SInt32 nummer = 0;
    bool abgebrochen = false;
    for (SInt32 zeile = 0; zeile < zeilen && status == noErr && !abgebrochen; ++zeile)
        for (SInt32 spalte = 0; spalte < spalten && status == noErr && !abgebrochen; ++spalte, ++nummer) {
            const std::vector<UInt8> il32 = IconWallKachel(puffer[0], zeile, spalte, 128);
            const std::vector<UInt8> icl8 = IconWallKachel(puffer[1], zeile, spalte, 32);
            const std::vector<UInt8> icl4 = IconWallKachel(puffer[2], zeile, spalte, 16);
            std::vector<UInt8> icn = IconWallKachel(puffer[3], zeile, spalte, 4);
            // A tile is blank when its dithered 1-bit piece has no black pixel. This is tested
            // before the mask is appended, whose 0xFF bytes would make every tile look filled.
            bool leer = true;
            for (UInt8 b : icn) leer = leer && b == 0;
            // ICN# holds 128 image bytes followed by 128 mask bytes; the mask starts fully opaque.
            icn.resize(256, 0xFF);
            std::vector<UInt8> l8mk(1024, 255);
            if (transparenz)
                for (SInt32 i = 0; i < 1024; ++i) {
                    const UInt8* px = &il32[std::size_t(i) * 4];
                    // Bytes 1 to 3 of a pixel are red, green and blue, compared with the high
                    // bytes of the 16-bit colour; only exact matches become transparent.
                    if (px[1] == (t.red >> 8) && px[2] == (t.green >> 8) && px[3] == (t.blue >> 8)) {
                        l8mk[std::size_t(i)] = 0;
                        // Pixel 35, for example, clears bit 0x10 in byte 132, the fifth mask byte.
                        icn[std::size_t(128 + i / 8)] &= UInt8(~(0x80 >> (i % 8)));
                    }
                }
            if (!leer || p.Saveiconwandwhite != 0) {
                FSSpec kachel{};
                FSMakeFSSpec(ziel.vRefNum, ziel.parID, Iconwandname(nummer), &kachel);
                FSpDelete(&kachel);
                FSpCreateResFile(&kachel, FourCC("????"), FourCC("????"), 0);
                status = ResError();
                // The current resource file is remembered because the tile's file becomes current
                // while resources are added.
                const ResFileRefNum vorher = CurResFile();
                const ResFileRefNum ref = status == noErr ? FSpOpenResFile(&kachel, fsRdWrPerm) : ResFileRefNum(-1);
                if (status == noErr && ref == -1) status = ResError() != noErr ? ResError() : OSErr(ioErr);
                if (ref != -1) {
                    UseResFile(ref);
                    if (p.Savefinderpicturewithicns == 1) {
                        Handle familie = Iconwandfamilie(icn.data(), icl4.data(), icl8.data(), il32.data(), l8mk.data());
                        if (!familie) status = memFullErr;
                        if (familie) {
                            AddResource(familie, FourCC("icns"), kIconWallIconid, Str255());
                            status = ResError();
                            if (status != noErr) DisposeHandle(familie);
                        }
                    }
                    if (status == noErr) status = IconWallHinzufuegen(icl8, FourCC("icl8"));
                    if (status == noErr && p.Saveiconwand4bit != 0) status = IconWallHinzufuegen(icl4, FourCC("icl4"));
                    if (status == noErr) status = IconWallHinzufuegen(icn, FourCC("ICN#"));
                    CloseResFile(ref);
                    // Closing writes the resources out, so a write error may show only now.
                    if (status == noErr) status = ResError();
                }
                UseResFile(vorher);
                if (status == noErr) {
                    FInfo info{};
                    // The existing info is read first so that the fields not set here are kept.
                    FSpGetFInfo(&kachel, &info);
                    info.fdType = info.fdCreator = FourCC("????");
                    info.fdLocation.h = SInt16(spalte * kIconWallKachel + p.Saveiconwandx);
                    info.fdLocation.v = SInt16(zeile * kIconWallKachel + p.Saveiconwandy);
                    // kHasBeenInited marks the location as already assigned, so the Finder keeps
                    // it.
                    info.fdFlags = UInt16(info.fdFlags | kHasCustomIcon | kHasBeenInited);
                    status = FSpSetFInfo(&kachel, &info);
                }
            }
            if (prozent)
                Prozentzahlsetzenmitabbrechen(prozent, SInt16(100 * (nummer + 1) / (spalten * zeilen)), true,
                                              abgebrochen);
        }
    for (GWorldPtr& gw : puffer) PrvDisposeGWorld(&gw);
    // A cancel leaves status at noErr, so it returns false without an alert.
    if (status != noErr) Systemalrtausfuehren(status, Str255(), modus);
    return status == noErr && !abgebrochen;
}
