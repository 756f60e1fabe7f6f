#include "slideshow/SlideshowSearch.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "batch/BatchListSources.h"
#include "batch/BatchParameterDialogs.h"
#include "batch/BatchRun.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/StandardFileDialogs.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "platform/files/AppleDouble.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveCodes.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"

namespace sbsuche {

constexpr SInt16 kMeldungen = 400;
constexpr SInt16 kExportprompt = 955, kExporttitel = 956, kExportname = 957;
constexpr SInt16 kFormatmenue = 31622;      // the save-format popup of the export (private id)
constexpr SInt32 kIgnorierliste = 26;       // the slide show's ignore list
constexpr SInt16 kOrdnerprompt = 955;

Str255 Meldung(SInt16 n) {
    Str255 s;
    PVGetIndString(s, kMeldungen, n);
    return s;
}

void Listefreigeben() {
    SInt32 aktuell = G_aktdatei;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
    G_aktdatei = aktuell;
}

}  // namespace sbsuche

using namespace sbsuche;

SInt32 Jedesnteeintragbehalten(Mfdateihdl liste, SInt32 n) {
    SInt32 anzahl = 0;
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes) {
        ++anzahl;
        for (SInt32 k = 1; k < n && (**e).Naechstes; ++k) {
            Mfdateihdl weg = (**e).Naechstes;
            (**e).Naechstes = (**weg).Naechstes;
            (**weg).Naechstes = nullptr;
            Listeloeschen(weg);
        }
    }
    return anzahl;
}

void Exportslideshowtomovie() {
    if (!G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt16 volume = 0;
    SInt32 ordnerid = 0;
    Str255 ordnername;
    // Pfadholen resolves an alias the user chose into its folder.
    if (!Pfadholen(volume, ordnerid, ordnername, nullptr, kOrdnerprompt)) return Listefreigeben();
    Listefreigeben();
    FSSpec ordner;
    ordner.vRefNum = volume;
    ordner.parID = ordnerid;
    SInt32 ordnerzaehler = 0;
    if (!Direinlesen(ordner, false, kSortiertnachname, 0, 1, false, kIgnorierliste, true, ordnerzaehler) ||
        !G_anfdateiptr)
        return Listefreigeben();

    FSSpec film;
    if (!Pv_standardputfiledialog(film, Meldung(kExportprompt), Meldung(kExportname), Meldung(kExporttitel),
                                  FourCC("MooV")))
        return Listefreigeben();
    const SInt32 altefilmart = p.Savemoviekind;
    p.Savemoviekind = 1;
    if (!Movieparameter(true)) {
        p.Savemoviekind = altefilmart;
        return Listefreigeben();
    }

    // The batch writes its movie into a hidden folder of its own beside the
    // target; the finished movie then takes the target's name, so that no
    // file of the user's is touched before the movie is complete.
    std::string zielpfad, ordnerpfad;
    FSSpec arbeitsordner = film;
    arbeitsordner.name = Str63(pv::io::SaveFileName(""));
    SInt32 arbeitsid = 0;
    if (pv::files::SpecToPath(film, zielpfad) != noErr || FSpDirCreate(&arbeitsordner, 0, &arbeitsid) != noErr ||
        pv::files::SpecToPath(arbeitsordner, ordnerpfad) != noErr) {
        p.Savemoviekind = altefilmart;
        return Listefreigeben();
    }

    Mfrec mf{};
    const SInt32 altfilter = G_savefilteraktivarr[kFilmcode];
    G_savefilteraktivarr[kFilmcode] = 1;
    MenuHandle popup = nullptr;
    Formatmenueerzeugen(kFormatmenue, popup, false, true);
    mf.Ziel.Formatwahl = Speicherindexsortiertermitteln(kFilmcode);
    const SInt32 batchaktiv = p.Batchactive;
    p.Batchactive = 0;

    Mfdateihdl liste = nullptr;
    SInt32 anzahl = 0;
    Listeausslideshiwgenerieren(liste, anzahl);
    if (p.Slideshowexportuseimage > 1) Jedesnteeintragbehalten(liste, p.Slideshowexportuseimage);
    FSSpec ziel;
    ziel.vRefNum = arbeitsordner.vRefNum;
    ziel.parID = arbeitsid;
    Listekonvertieren(&mf, liste, 1, nullptr, nullptr, &ziel);
    Listeloeschen(liste);

    const std::string gemacht = ordnerpfad + "/Movie.mov";
    if (access(gemacht.c_str(), F_OK) == 0 && std::rename(gemacht.c_str(), zielpfad.c_str()) == 0) {
        unlink(pv::files::SidecarPath(zielpfad).c_str());
        FInfo info{};
        info.fdType = FourCC("MooV");
        info.fdCreator = FourCC("PXVN");
        FSpSetFInfo(&film, &info);
    }
    // What the run left in the working folder goes with it.
    unlink(gemacht.c_str());
    unlink(pv::files::SidecarPath(gemacht).c_str());
    FSpDelete(&arbeitsordner);

    p.Batchactive = batchaktiv;
    p.Savemoviekind = altefilmart;
    G_savefilteraktivarr[kFilmcode] = altfilter;
    if (popup) {
        DeleteMenu(kFormatmenue);
        DisposeMenu(popup);
    }
    Listefreigeben();
}
