// The catalog run (batch functions 5 and 6): starting a catalog, adding the
// file of each list entry to the page being filled, finishing and writing
// pages, and closing the catalog.
#include <algorithm>
#include <cstdio>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/CatalogInternal.h"
#include "batch/Catalogs.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "browser/CatalogRun.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "metadata/OutsideTools.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kPrefstrIndexname = 21;
constexpr SInt16 kPrefstrSeitenbasisname = 58;

Parameterrec& Kr_prefs() { return *G_origingParameterPtr; }

std::string Kr_utf8(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

// The base name of the pages of a kind (a default when the setting is empty).
std::string Basisname(SInt16 art) {
    const Str255& s = G_prefstrptr->str[art == 0 ? kPrefstrIndexname : kPrefstrSeitenbasisname];
    if (!s.empty()) return Kr_utf8(s);
    return art == 0 ? "index.html" : "Catalog.jpg";
}

// The first n characters of an entry's name.
std::string Praefix(const Mfdateirec& e, SInt32 n) {
    const std::string name = pv::batch::Eintragname(e);
    return name.substr(0, std::size_t(std::max<SInt32>(n, 0)));
}

// The raw file's embedded JPEG preview, extracted beside it by the raw
// decoder; false when there is none or no decoder.
bool Rawvorschau(const FSSpec& raw, FSSpec& vorschau) {
    Str255 endung;
    Endunguppercaseholen(Str255(raw.name), endung);
    if (!pv::cameraraw::Rawdateierkannt(endung, nullptr, 0)) return false;
    FSSpec dcraw;
    if (pv::files::PathToSpec("/usr/bin/dcraw", dcraw) != noErr) return false;
    return DcrawExtractThumbnail(dcraw, raw, vorschau) == noErr;
}

}  // namespace

bool Kataloganlegen(Mfrec* mf, SInt16 art) {
    if (!mf || !G_origingParameterPtr) return false;
    pv::catalog::Einstellungenbegrenzen();
    // 1.
    mf->Katalogzeileoffen = 0;
    mf->Ausgabedateinummer = 0;
    mf->Katalogzellenbelegt = 0;
    mf->Katalogbildnummer = 0;
    mf->Katalogseitenbild = nullptr;
    mf->Katalogtext = nullptr;
    if (art == 1) {
        // 2.
        const OSErr status = pv::catalog::Bildseiteanlegen(mf);
        if (status != noErr || !mf->Katalogseitenbild) {
            Systemalrtausfuehren(status != noErr ? status : memFullErr, Str255(), 1);
            return false;
        }
        return true;
    }
    // 3. The batch run closes only a catalog that started: what a failed
    // start made is freed here.
    if (pv::catalog::Webbeginnen(mf)) return true;
    Katalogschliessen(mf);
    return false;
}

bool Katalogergaenzen(Mfrec* mf, Mfdateirec* eintrag, SInt16 art) {
    if (!mf || !eintrag || !G_origingParameterPtr) return false;
    Parameterrec& p = Kr_prefs();
    // 2. (Without an images folder there are no pages of single images:
    // the web pages open the image itself, and the user's choice stays
    // stored as it is.)
    FSSpec quelle = pv::batch::Eintragspec(*eintrag);
    {
        FSSpec ziel;
        SInt32 istordner = 0;
        if (PrvResolveAliasFile(quelle, ziel, istordner, 0) == noErr && istordner == 0) quelle = ziel;
    }
    G_abbrechen = false;
    // 3.
    FSSpec vorschau;
    bool mitvorschau = false;
    if (p.Catalogusejpegfromraw != 0 && Rawvorschau(quelle, vorschau)) mitvorschau = true;
    std::string vorschaupfad;
    if (mitvorschau) pv::files::SpecToPath(vorschau, vorschaupfad);
    // 4.
    Bildrec* bild = nullptr;
    const FSSpec laden = mitvorschau ? vorschau : quelle;
    if (Bildladen(1, bild, true, laden, false, kOeffnenmodusbatch, false, false, 0, 0, false, nullptr,
                  &mf->Laufbereich) &&
        bild && bild->Bildgworld && bild->Bildbreite >= 1 && bild->Bildhoehe >= 1) {
        // 5.
        ++mf->Katalogbildnummer;
        // 6.
        pv::catalog::Raster r;
        if (art == 1) {
            r = pv::catalog::Bildraster(mf);
        } else {
            r.spalten = std::max<SInt32>(p.Catalogxcount, 1);
            r.reihen = std::max<SInt32>(p.Catalogycount, 1);
        }
        const SInt32 i = mf->Katalogzellenbelegt % r.spalten, j = mf->Katalogzellenbelegt / r.spalten;
        const bool erstes = mf->Katalogzellenbelegt == 0;
        ++mf->Katalogzellenbelegt;
        // 7.
        if (art == 1) {
            pv::catalog::Bildplatzieren(mf, eintrag, bild, r, i, j, erstes);
        } else if (!pv::catalog::Webbild(mf, eintrag, bild, quelle, i, r.spalten)) {
            G_abbrechen = true;
        }
        // 8.
        if (bild) pv::services::Fensterinhaltloeschen(bild);
        if (art == 1 && G_katalogpraefixseiten != 0 && !G_abbrechen) {
            const std::string praefix = Praefix(*eintrag, G_katalogpraefixlaenge);
            if (eintrag->Naechstes) {
                if (Praefix(**eintrag->Naechstes, G_katalogpraefixlaenge) != praefix &&
                    !Katalogwegschreiben(mf, Str255(pv::text::Utf8ToMacRoman(praefix + "YY.pict").substr(0, 255)), 1))
                    G_abbrechen = true;
            } else if (!Katalogwegschreiben(mf, Str255(pv::text::Utf8ToMacRoman(praefix + ".pict").substr(0, 255)),
                                            1)) {
                G_abbrechen = true;
            }
        }
        if (!G_abbrechen && mf->Katalogzellenbelegt >= r.spalten * r.reihen &&
            !Katalogwegschreiben(mf, Str255(), art))
            G_abbrechen = true;
    } else if (bild) {
        pv::services::Fensterinhaltloeschen(bild);
    }
    // 9.
    if (mitvorschau && !vorschaupfad.empty()) std::remove(vorschaupfad.c_str());
    return !G_abbrechen;
}

bool Katalogwegschreiben(Mfrec* mf, const Str255& name, SInt16 art) {
    if (!mf || !G_origingParameterPtr) return false;
    // 1.
    ++mf->Ausgabedateinummer;
    mf->Katalogzellenbelegt = 0;
    // 2. Long names need no detour here: every page is written under a
    // temporary name and then takes its own.
    std::string seite = Kr_utf8(name);
    if (seite.empty())
        seite = pv::catalog::Seitenname(Basisname(art), mf->Ausgabedateinummer, mf->Katalogseitenanzahl, art,
                                        Kr_prefs().Catalogindexdigits, Kr_prefs().Catalogindexoffset);
    // 3., 4.
    return art == 1 ? pv::catalog::Bildseitesichern(mf, seite) : pv::catalog::Webseiteschreiben(mf, seite);
}

void Katalogschliessen(Mfrec* mf) {
    if (!mf) return;
    if (mf->Katalogtext) pv::catalog::Webschliessen();
    if (mf->Katalogseitenbild) PrvDisposeGWorld(&mf->Katalogseitenbild);
    mf->Katalogseitenbild = nullptr;
    if (mf->Katalogtext) DisposePtr(mf->Katalogtext);
    mf->Katalogtext = nullptr;
}

namespace pv::catalog {

std::string Indexseitenname(Mfrec* mf, SInt32 seite) {
    return Seitenname(Basisname(0), seite, mf ? mf->Katalogseitenanzahl : 1, 0, 0, 0);
}

}  // namespace pv::catalog
