// Multi-size export (batch code 30).
#include "batch/MultiSizeExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "batch/BatchFunctionFiles.h"
#include "bridges/PrvGWorld.h"
#include "effects/ColourProfiles.h"
#include "effects/Scaling.h"
#include "fileio/FileIO.h"
#include "formats/core/CoreWriters.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/UpperCalls.h"
#include "platform/text/TextEncoding.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/ConvolutionFilters.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

// Also the bound for indexing the Multiscale arrays of the parameters.
constexpr SInt32 kSlots = 8;
constexpr SInt32 kSchaerfenmatrix = 201;

// Centres the image's 32-bit buffer on a white canvas of the box size,
// which then becomes the image's buffer. False when it cannot be made.
bool Aufleinwand(Bildrec* bild, SInt32 boxbreite, SInt32 boxhoehe) {
    GWorldPtr leinwand = nullptr;
    // Nothing in the image has changed up to here, so on failure it still owns its old buffer.
    if (PrvNewGWorld(&leinwand, boxbreite, boxhoehe, 32, nullptr) != noErr || !leinwand) return false;
    PrvEraseWhiteGWorld(leinwand);
    SInt32 nb = 0, nh = 0;
    PrvGetGWorldSize(bild->Bildgworld, &nb, &nh);
    // Limiting the copied area to the box keeps the offsets from going negative and the copy
    // inside the canvas.
    nb = std::min(nb, boxbreite);
    nh = std::min(nh, boxhoehe);
    {
        pv::bridges::GWorldLock a(bild->Bildgworld), b(leinwand);
        // An 800 x 533 image in an 800 x 600 box gets links 0 and oben 33, which leaves 33 white
        // rows above and 34 below.
        const SInt32 links = (boxbreite - nb) / 2, oben = (boxhoehe - nh) / 2;
        // Copied row by row because the two buffers may differ in row bytes. Four bytes a pixel is
        // why the image has to be 32 bits deep.
        for (SInt32 y = 0; y < nh; ++y)
            std::memcpy(PrvGetBaseAddr(leinwand) + std::size_t(y + oben) * PrvGetRowBytes(leinwand) + std::size_t(links) * 4,
                        PrvGetBaseAddr(bild->Bildgworld) + std::size_t(y) * PrvGetRowBytes(bild->Bildgworld),
                        std::size_t(nb) * 4);
    }
    // The locks ended with the block above, before the old buffer goes. The image then owns the
    // canvas, and its size fields must follow.
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = leinwand;
    bild->Bildbreite = boxbreite;
    bild->Bildhoehe = boxhoehe;
    return true;
}

// Whether two paths name the same existing file.
bool Gleicherpfad(const std::string& a, const std::string& b) {
    // With the error code a missing file gives false and not an exception, which is the usual case
    // for a target not yet written. Files are compared by identity, so differently spelled paths
    // to one file match.
    std::error_code fehler;
    return !b.empty() && std::filesystem::equivalent(a, b, fehler) && !fehler;
}

}  // namespace

namespace pv::batch {

std::string Mehrfachname(std::string_view stamm, std::string_view zusatz, SInt32 einfuegeart, char zeichen,
                         std::string_view endung) {
    std::string name(stamm);
    // npos stands for both ways of appending. With stem "a-b", addition "_s" and '-', kind 0 gives
    // "a-b_s" and another kind "a_s-b".
    const std::size_t stelle = einfuegeart == 0 ? std::string::npos : name.rfind(zeichen);
    if (stelle == std::string::npos) name += zusatz;
    else name.insert(stelle, zusatz);
    name += endung;
    return name;
}

void Einpassen(SInt32 w, SInt32 h, SInt32 boxbreite, SInt32 boxhoehe, SInt32& breite, SInt32& hoehe) {
    // The smaller ratio keeps the proportions, and it may enlarge: 100 x 50 in 800 x 600 gives
    // factor 8 and 800 x 400.
    const double f = std::min(double(boxbreite) / std::max<SInt32>(w, 1), double(boxhoehe) / std::max<SInt32>(h, 1));
    // The clamp keeps thin images from vanishing: 10000 x 10 in a 100 x 100 box would round to a
    // height of 0 and becomes 100 x 1.
    breite = std::clamp<SInt32>(SInt32(std::lround(w * f)), 1, std::max<SInt32>(boxbreite, 1));
    hoehe = std::clamp<SInt32>(SInt32(std::lround(h * f)), 1, std::max<SInt32>(boxhoehe, 1));
}

}  // namespace pv::batch

// Loads the source once and gives each active slot its own clone, so scaling and sharpening never
// add up from slot to slot. A slot that fails is left out and the next one goes on; nothing is
// reported to the caller.
void Mehrfachgroessenexport(const FSSpec& quelle, const FSSpec& ziel) {
    if (!G_origingParameterPtr || !G_saveprefsptr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    std::string ordner;
    if (!pv::batch::Ordnerpfad(ziel, ordner)) return;
    // 1.
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, quelle, false, kOeffnenmodusbatch, false, false, 0, 0, false, nullptr, nullptr) ||
        !bild || !bild->Bildgworld) {
        // A failed load can still leave a record without a buffer, which has to be released too.
        if (bild) pv::services::Fensterinhaltloeschen(bild);
        return;
    }
    // The slots clone Bildgworld alone, so an alpha buffer has to be dealt with before them.
    if (bild->Alphagworld) Flattenalphakanal(bild, false);
    if (bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
    std::string quellpfad;
    // The condition fills quellpfad before the substring reads it. Without a path the name comes
    // from the file specification.
    std::string quellname = pv::batch::Dateipfad(quelle, quellpfad) ? quellpfad.substr(quellpfad.rfind('/') + 1)
                                                                     : pv::text::MacRomanToUtf8(quelle.name.view());
    const std::string stamm = pv::batch::Namensstamm(quellname);
    // 2.
    for (SInt32 i = 0; i < kSlots && bild->Bildgworld && bild->Bildtiefe == 32; ++i) {
        if (p.Multiscaleactive[i] == 0) continue;
        const SInt32 boxbreite = p.Multiscalewidth[i], boxhoehe = p.Multiscaleheight[i];
        // A box side outside 1 to 65000 drops only this slot.
        if (boxbreite < 1 || boxhoehe < 1 || boxbreite > 65000 || boxhoehe > 65000) continue;
        const bool gif = i == 0 && p.Multiscalesavekind == 1;
        // 2.2, 2.3.
        GWorldPtr kopiepuffer = Clonegworld(bild->Bildgworld, nullptr);
        if (!kopiepuffer) continue;
        Bildrec* kopie = nullptr;
        Initbildptr(kopie);
        if (!kopie) {
            // The clone does not belong to a record yet, so it is disposed by itself.
            PrvDisposeGWorld(&kopiepuffer);
            continue;
        }
        Initfuerneuesbild(kopie);
        kopie->Bildbreite = bild->Bildbreite;
        kopie->Bildhoehe = bild->Bildhoehe;
        kopie->Bildtiefe = 32;
        kopie->Farbmodus = 4;
        kopie->Aufloesungx = bild->Aufloesungx;
        kopie->Aufloesungy = bild->Aufloesungy;
        kopie->Farbprofilspec = bild->Farbprofilspec;
        kopie->Farbprofilaktiv = bild->Farbprofilaktiv;
        // From here on the buffer belongs to the copy, and each way out of the slot disposes it
        // through the record.
        kopie->Bildgworld = kopiepuffer;
        // 2.4., 2.5.
        SInt32 nb = 0, nh = 0;
        ::pv::batch::Einpassen(bild->Bildbreite, bild->Bildhoehe, boxbreite, boxhoehe, nb, nh);
        // An image that already has the fitted size is not resampled. After scaling, a size other
        // than the one asked for counts as failure.
        bool ok = nb == kopie->Bildbreite && nh == kopie->Bildhoehe;
        if (!ok)
            ok = Doskalieren(kopie, 0, 0, nb, nh, true, false, 1, nullptr, std::max<SInt32>(p.Multiscalealgorithm, 1),
                             0) == noErr &&
                 kopie->Bildbreite == nb && kopie->Bildhoehe == nh;
        // Needed even without scaling, since the writers below are given the box size as the size
        // of the buffer.
        if (ok) ok = Aufleinwand(kopie, boxbreite, boxhoehe);
        if (!ok) {
            if (kopie->Bildgworld) PrvDisposeGWorld(&kopie->Bildgworld);
            Disposebildptr(kopie);
            continue;
        }
        // 2.6. (A profile that cannot be had leaves the pixels as they are.)
        FSSpec srgb;
        // The canvas is already in place, so the profile change and the sharpening work on the
        // whole box, white margin included.
        if (p.Multiscaleconverttosrgb != 0 && G_folderptr && G_folderptr->SRGBalias &&
            pv::aliases::ResolveAliasHandle(G_folderptr->SRGBalias, srgb) == noErr)
            Changecolorprofile(kopie, srgb, true);
        // 2.7.
        if (p.Multiscalesharpen[i] > 0)
            Dokantenverstaerkung(kopie, p.Multiscalesharpen[i], kSchaerfenmatrix, kopie->Bildgworld, true);
        // 2.8.
        const std::string name =
            pv::batch::Mehrfachname(stamm, p.Multiscaleaddtoname[i].view(), p.Multiscaleinsertkind,
                                    char(p.Multiscaleinsertchar), gif ? ".gif" : ".jpg");
        // 2.9. Written under a unique temporary name, then renamed over an
        // existing file of the final name in one step.
        FSSpec temporaer;
        std::string geschrieben;
        if (pv::batch::Einzelname(name) &&
            pv::io::FreeSaveName(ziel, gif ? "gif" : "jpg", temporaer) == noErr) {
            temporaer.vRefNum = ziel.vRefNum;
            const bool gesichert = gif ? Gifeinpacken(kopie, kopie->Bildgworld, boxbreite, boxhoehe, temporaer, true, false,
                                               true, 1, nullptr)
                                : Jfifeinpacken(kopie, kopie->Bildgworld, boxbreite, boxhoehe, temporaer, false, false,
                                                1, nullptr, Str255(name.substr(0, 255)), *G_saveprefsptr);
            // Only a completely written file gets its final name. If writing or naming fails, the
            // temporary file is removed and an existing target stays.
            if (gesichert && pv::batch::Dateipfad(temporaer, geschrieben)) {
                // A copy that would take the source's own name (no addition,
                // written beside the source) goes beside it under a free
                // name: the picture it was made from stays.
                const bool quelleselbst = Gleicherpfad(ordner + "/" + name, quellpfad);
                const OSErr e = quelleselbst ? pv::batch::Freienamengeben(geschrieben, ordner, name)
                                             : pv::batch::Endgueltigbenennen(geschrieben, ordner + "/" + name, true);
                if (e != noErr) pv::io::RemoveSaveName(temporaer);
            } else {
                pv::io::RemoveSaveName(temporaer);
            }
        }
        // 2.10.
        if (kopie->Bildgworld) PrvDisposeGWorld(&kopie->Bildgworld);
        // The buffer and the colour table are released before the record that points to them.
        if (kopie->Bildfarbtabelle) DisposeCTable(kopie->Bildfarbtabelle);
        Disposebildptr(kopie);
    }
    // 3.
    pv::services::Fensterinhaltloeschen(bild);
}
