// One image of a batch run as a frame of the batch movie
// (Filmbildschreiben): the image fitted into a frame of the movie size, an
// optional caption with its file name, kept as the picture "pvNNNN.pic" in
// memory or written as that PICT file into the temporary folder, where the
// movie assembly after the run picks the frames up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovieExport.h"
#include "fileio/SaveSeries.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt64 kFilmplatzbedarf = 104857600;  // free bytes the temporary folder must have
constexpr OSErr kZuwenigplatz = -5008;

// The frame as a picture (PrvFramePictureHead and its rows). Made
// where `platz` gives room for it (kept in memory), else in `datei`.
// False when `platz` gave no room and `datei` could not be made.
bool Pictdaten(GWorldPtr rahmen, SInt32 breite, SInt32 hoehe, const std::function<UInt8*(std::size_t)>& platz,
               std::vector<UInt8>& datei) {
    const std::vector<UInt8> d = PrvFramePictureHead(breite, hoehe);
    const UInt32 zeilenbytes = UInt32(breite) * 4;
    const std::size_t groesse = PrvFramePictureSize(breite, hoehe);
    UInt8* ziel = platz(groesse);
    if (!ziel) {
        try {
            datei.resize(groesse);
        } catch (...) {
            return false;
        }
        ziel = datei.data();
    }
    std::memcpy(ziel, d.data(), d.size());
    UInt8* zeile = ziel + d.size();
    PixMapHandle pm = GetGWorldPixMap(rahmen);
    LockPixels(pm);
    const UInt8* basis = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    const long zb = GetPixRowBytes(pm);
    for (SInt32 y = 0; y < hoehe; ++y, zeile += zeilenbytes) std::memcpy(zeile, basis + y * zb, zeilenbytes);
    UnlockPixels(pm);
    if ((d.size() + std::size_t(zeilenbytes) * std::size_t(hoehe)) % 2) *zeile++ = 0;
    zeile[0] = 0x00;  // end of picture
    zeile[1] = 0xFF;
    return true;
}

// Writes a frame picture. It lives only until the movie is made from it
// and is deleted then, so it is written plainly, without waiting for the
// disk; a picture not written in full is removed.
bool Bildschreiben(const std::string& pfad, const std::vector<UInt8>& daten) {
    bool ok = false;
    if (std::FILE* f = std::fopen(pfad.c_str(), "wb")) {
        ok = std::fwrite(daten.data(), 1, daten.size(), f) == daten.size();
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) std::remove(pfad.c_str());
    return ok;
}

}  // namespace

bool Filmbildschreiben(Mfrec* mf, Bildrec* bild) {
    if (!mf || !bild || !bild->Bildgworld || !G_origingParameterPtr) return true;
    const Parameterrec& p = *G_origingParameterPtr;

    // 1. The frame size.
    SInt32 breite = p.Savemoviewidth, hoehe = p.Savemovieheight;
    if (p.Savemoviesize2 != 0) {
        if (mf->Filmbreite == 0 || mf->Filmhoehe == 0) {
            mf->Filmbreite = bild->Bildbreite;
            mf->Filmhoehe = bild->Bildhoehe;
        }
        breite = mf->Filmbreite;
        hoehe = mf->Filmhoehe;
    }
    // 7. The skip rule (an interval below 1 skips nothing).
    const SInt32 zaehler = mf->Filmbildzaehler;
    ++mf->Filmbildzaehler;
    if (p.Movieignoreimage != 0 && p.Movieignoreevery >= 1 && zaehler + 1 >= p.Movieignorefrom &&
        (zaehler - p.Movieignorefrom + 1) % p.Movieignoreevery == 0)
        return true;

    // 2. One frame buffer serves the run's frames: each frame writes every
    // pixel of it (the black around an image of another shape, the image
    // over the rest).
    if (breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) return true;
    if (mf->Filmrahmen) {
        SInt32 b = 0, h = 0;
        PrvGetGWorldSize(mf->Filmrahmen, &b, &h);
        if (b != breite || h != hoehe) PrvDisposeGWorld(&mf->Filmrahmen);
    }
    if (!mf->Filmrahmen && (PrvNewGWorld(&mf->Filmrahmen, breite, hoehe, 32, nullptr) != 0 || !mf->Filmrahmen)) {
        mf->Filmrahmen = nullptr;
        return true;
    }
    GWorldPtr rahmen = mf->Filmrahmen;
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    SetGWorld(rahmen, nullptr);
    // 3. The texts of the frame are drawn smooth only when asked.
    const bool glaetten = pv::qd::SetTextAntialiasing(p.Exportmovieantialiastext != 0);

    // 4. Background (the slideshow comment text is not laid out: the
    // slideshow settings are not available to the batch run).
    const Rect ganz{0, 0, static_cast<short>(hoehe), static_cast<short>(breite)};
    const RGBColor schwarz{0, 0, 0};

    // 5. Fit.
    Rect ziel = ganz;
    const SInt32 bildprozent =
        static_cast<SInt32>(std::lround(100.0 * bild->Bildbreite / std::max<SInt32>(bild->Bildhoehe, 1)));
    const SInt32 flaecheprozent = static_cast<SInt32>(std::lround(100.0 * breite / hoehe));
    if (bildprozent != flaecheprozent) {
        const double f = std::min(double(breite) / std::max<SInt32>(bild->Bildbreite, 1),
                                  double(hoehe) / std::max<SInt32>(bild->Bildhoehe, 1));
        const SInt32 w = static_cast<SInt32>(std::lround(bild->Bildbreite * f));
        const SInt32 h = static_cast<SInt32>(std::lround(bild->Bildhoehe * f));
        ziel.left = static_cast<short>((breite - w) / 2);
        ziel.top = static_cast<short>((hoehe - h) / 2);
        ziel.right = static_cast<short>(ziel.left + w);
        ziel.bottom = static_cast<short>(ziel.top + h);
    }
    // The black shows only beside an image of another shape: one that fills
    // the frame covers every pixel of it.
    if (!EqualRect(&ziel, &ganz)) RGBForeColorFillRect(&ganz, &schwarz);
    const Rect quelle{0, 0, static_cast<short>(bild->Bildhoehe), static_cast<short>(bild->Bildbreite)};
    CopyBits(GetPortBitMapForCopyBits(bild->Bildgworld), GetPortBitMapForCopyBits(rahmen), &quelle, &ziel, ditherCopy,
             nullptr);

    // 6. Caption.
    if (p.Savemovietitle == 1) {
        TextFont(static_cast<short>(p.Exportmoviefontid));
        // The name's text size (the first "save movie size" field).
        TextSize(static_cast<short>(std::clamp<SInt32>(p.Savemoviesize > 0 ? p.Savemoviesize : 12, 1, 255)));
        FontInfo f{};
        GetFontInfo(&f);
        // The file's whole name, in whatever script (not its stand-in name).
        const std::string name = Dateinameholen(bild->Dateispec);
        const short w = pv::qd::Utf8TextWidth(name);
        const short h = static_cast<short>(f.ascent + f.descent);
        Rect r{2, 2, static_cast<short>(2 + h), static_cast<short>(2 + w)};
        const bool rechts = p.Savemovietextposition == 1 || p.Savemovietextposition == 3;
        const bool unten = p.Savemovietextposition == 2 || p.Savemovietextposition == 3;
        if (p.Savemovietextposition < 0 || p.Savemovietextposition > 3) r = Rect{0, 0, h, w};
        if (rechts) OffsetRect(&r, static_cast<short>(breite - w - 4), 0);
        if (unten) OffsetRect(&r, 0, static_cast<short>(hoehe - h - 4));
        if (p.Savemoviebackactive == 1) RGBForeColorFillRect(&r, &p.Savemoviebackcolor);
        RGBForeColor(&p.Savemoviecolor);
        MoveTo(r.left, static_cast<short>(r.top + f.ascent));
        pv::qd::DrawUtf8Text(name);
        TextFont(0);
        TextSize(0);
    }
    pv::qd::SetTextAntialiasing(glaetten);
    SetGWorld(altport, altgeraet);

    // 8. Writing.
    bool ok = true;
    std::string ordner;
    FSVolumeInfo info;
    if (pv::files::FindFolderPath(kTemporaryFolderType, true, ordner) != noErr ||
        FSGetVolumeInfo(kOnSystemDisk, 0, nullptr, 0, &info, nullptr, nullptr) != noErr ||
        info.freeBytes < kFilmplatzbedarf) {
        Systemalrtausfuehren(kZuwenigplatz, Str255(), 1);
        ok = false;
    } else {
        Diagnosezeileausgeben("Temporary file location: " + ordner);
        std::string name = "pv0000";
        const std::string nummer = std::to_string(mf->Filmbildanzahl % 10000);
        name.replace(name.size() - nummer.size(), nummer.size(), nummer);
        // Kept in memory while the frames fit the budget; else a file.
        const SInt32 index = mf->Filmbildanzahl % 10000;
        std::vector<UInt8> datei;
        if (Pictdaten(rahmen, breite, hoehe, [index](std::size_t n) { return PrvNewTempPict(index, n); }, datei) &&
            (datei.empty() || Bildschreiben(ordner + "/" + name + ".pic", datei)))
            ++mf->Filmbildanzahl;
        else
            ok = false;
    }
    // 9. The buffer stays for the next frame (freed at the end of the run).
    return ok;
}
