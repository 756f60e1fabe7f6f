/*
 * Asks for the criteria of a slide show search and hands them to the walk, and separately turns a
 * folder of images into one movie. The dialog writes its answers straight into the preference
 * records, from which Diashowfindausfuehren reads them again; only the place, the start position
 * and the volume restriction travel as arguments. The export fills the same global file list a
 * show uses, derives a batch list from it and lets the batch conversion write the movie. It
 * changes several global settings for the length of the run and must put them back on each way
 * out.
 */
#include "slideshow/SlideshowSearch.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "batch/BatchListSources.h"
#include "batch/BatchParameterDialogs.h"
#include "batch/BatchRun.h"
#include "bridges/PrvControls.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/StandardFileDialogs.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "platform/files/AppleDouble.h"
#include "platform/ui/Menus.h"
#include "platform/text/TextEncoding.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/SaveCodes.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowSettings.h"

namespace sbsuche {

constexpr SInt16 kMeldungen = 400;
constexpr SInt16 kExportprompt = 955, kExporttitel = 956, kExportname = 957;
constexpr SInt16 kFormatmenue = 31622;      // the save-format popup of the export (private id)
constexpr SInt16 kOrdnerprompt = 955;

// The search dialog and its items.
constexpr SInt16 kSuchdialog = 408;
// The item numbers are those of the dialog resource. The three order buttons must stay
// consecutive, since the order mode is computed as item minus kSuchvonposition.
enum : SInt16 {
    kSuchok = 1,
    kSuchabbrechen = 2,
    kSuchtext = 4,
    kSuchtyp = 6,
    kSucherzeuger = 8,
    kSuchordnerwahl = 12,
    kSuchvolumes = 13,
    kSuchvolumeknopf = 14,
    kSuchordnerknopf = 15,
    kSuchpfad = 17,
    kSuchvonposition = 18,  // 18 + the order mode (0, 1, 2)
    kSuchzufall = 20,
    kSuchstart = 21,
    kSucheinstellungen = 22,
    kSuchlabels = 23,
};
constexpr SInt16 kEinstellungsseite = 15;
constexpr OSType kJedertyp = FourCC("****");

Str255 Meldung(SInt16 n) {
    Str255 s;
    PVGetIndString(s, kMeldungen, n);
    return s;
}

// Releases the global file list. As a void function it can stand in the return statements with
// which the export leaves early.
void Listefreigeben() {
    SInt32 aktuell = G_aktdatei;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
    G_aktdatei = aktuell;
}

}  // namespace sbsuche

using namespace sbsuche;

// Draws the path of the search folder into the dialog's user item.
void Diashowfindpfadzeichnen(DialogRef dialog, DialogItemIndex item) {
    Pfaduseritemausgeben(dialog, item, G_folderptr ? G_folderptr->Slideshowfindfolder : nullptr);
}

// Fills the dialog from the settings, runs it until OK or Cancel, stores the answers and starts
// the search. The criteria reach the search through the settings, so they must be stored before
// Diashowfindausfuehren is called.
void Diashowfind() {
    if (!G_origingParameterPtr || !G_folderptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    Slideshowsettingsrec& e = *G_slideshowsettingsptr;
    DialogRef d = ModalZeichnen(kSuchdialog, p.Slideshowsearchposition);
    if (!d) return;

    // Labels: 1 any, 3 none, 4 to 10 the Finder labels 1 to 7 by their names.
    if (MenuRef labels = Popupmenuhandleholen(d, kSuchlabels)) {
        // A label without a readable name keeps the text the menu already has.
        for (SInt16 label = 1; label <= 7; ++label) {
            RGBColor farbe{};
            Str255 name;
            if (PrvGetLabelColor(label, &farbe, name) == noErr && !name.empty())
                SetMenuItemText(labels, MenuItemIndex(label + 3), name.data);
        }
    }
    // The lower bound goes into the setting at once, even if the dialog is cancelled later; the
    // upper bound of 10 only limits what the popup shows.
    e.Suchlabel = std::max<SInt32>(e.Suchlabel, 1);
    Popcontrolwertsetzen(d, kSuchlabels, SInt16(std::min<SInt32>(e.Suchlabel, 10)));
    // Order mode 2 selects item 20; a stored value outside 0 to 2 is pulled to the nearer end
    // first.
    Radiobuttons(d, kSuchvonposition, kSuchzufall, SInt16(kSuchvonposition + std::clamp<SInt32>(e.Reihenfolge, 0, 2)));
    Integersetzen(d, kSuchstart, 1);
    Useritemsetzen(d, kSuchpfad, Diashowfindpfadzeichnen);

    // The volumes: the popup's first item is a place holder.
    const std::vector<Diashowvolume> volumes = Diashowvolumes();
    const SInt32 volumeanzahl = SInt32(volumes.size());
    if (MenuRef menue = Popupmenuhandleholen(d, kSuchvolumes)) {
        // With the place holder gone, popup value k stands for volumes[k - 1], which the lookup
        // after the dialog relies on.
        DeleteMenuItem(menue, 1);
        for (const Diashowvolume& v : volumes) AppendMenuItemText(menue, Str255(pv::text::Utf8ToMacRoman(v.name)).data);
    }
    // The items were added to the menu behind the control's back, so its maximum has to follow
    // before a value is set.
    if (ControlRef popup = DialogControlHandleHolen(d, kSuchvolumes)) SetControl32BitMaximum(popup, volumeanzahl);
    Radiobuttons(d, kSuchvolumeknopf, kSuchordnerknopf, p.Slideshowfindkind != 0 ? kSuchordnerknopf : kSuchvolumeknopf);
    // The list holds at least the root, so the two bounds together give a valid position: a stored
    // 5 with three volumes becomes 3.
    if (p.Slideshowlastvolume < 1) p.Slideshowlastvolume = 1;
    if (p.Slideshowlastvolume > volumeanzahl) p.Slideshowlastvolume = volumeanzahl;
    Popcontrolwertsetzen(d, kSuchvolumes, SInt16(p.Slideshowlastvolume));
    // A reference into the preferences: reading the field back on OK changes the stored search
    // text directly.
    Str255& suchtext = G_prefstrptr->str[kPrefstrDiashowsuche];
    ItemTextSetzen(d, kSuchtext, suchtext);
    Itemtextselektieren(d, kSuchtext);
    Restypesetzen(d, kSuchtyp, p.Slideshowtyp != 0 ? p.Slideshowtyp : kJedertyp);
    Restypesetzen(d, kSucherzeuger, p.Slideshowcreator != 0 ? p.Slideshowcreator : kJedertyp);

    SInt16 item = 0;
    // Choosing a folder or a volume also switches the radio pair to that kind of place, so the
    // last choice made is the one searched.
    do {
        Modalwartenauftastenormal(d, item);
        switch (item) {
            case kSuchordnerwahl:
                if (Pfadaliasholen(G_folderptr->Slideshowfindfolder)) {
                    Diashowfindpfadzeichnen(d, kSuchpfad);
                    Radiobuttons(d, kSuchvolumeknopf, kSuchordnerknopf, kSuchordnerknopf);
                }
                break;
            case kSuchvolumes: Radiobuttons(d, kSuchvolumeknopf, kSuchordnerknopf, kSuchvolumeknopf); break;
            case kSuchvolumeknopf:
            case kSuchordnerknopf: Radiobuttons(d, kSuchvolumeknopf, kSuchordnerknopf, item); break;
            case kSuchvonposition:
            case kSuchvonposition + 1:
            case kSuchzufall: Radiobuttons(d, kSuchvonposition, kSuchzufall, item); break;
            case kSucheinstellungen: Voreinstellungen(kEinstellungsseite, 1); break;
            default: break;
        }
    } while (item != kSuchok && item != kSuchabbrechen);

    SInt32 volumeposition = p.Slideshowlastvolume;
    SInt32 start = 1;
    // The items must be read while the dialog still exists, hence before ModalLoeschen.
    if (item == kSuchok) {
        // Both begin as the match-all type, so a field that yields nothing leaves its filter off.
        p.Slideshowtyp = p.Slideshowcreator = kJedertyp;
        Restypeholen(d, kSuchtyp, p.Slideshowtyp);
        Restypeholen(d, kSucherzeuger, p.Slideshowcreator);
        Itemtextholen(d, kSuchtext, suchtext);
        volumeposition = Popupcontrolwertholen(d, kSuchvolumes);
        p.Slideshowfindkind = Controlstatusintholen(d, kSuchordnerknopf);
        // Item 18 gives mode 0, item 19 mode 1 and item 20 mode 2; with no button set the old
        // order stays.
        for (SInt16 k = kSuchvonposition; k <= kSuchzufall; ++k)
            if (Controlstatusholen(d, k)) e.Reihenfolge = k - kSuchvonposition;
        e.Suchlabel = std::max<SInt32>(Popupcontrolwertholen(d, kSuchlabels), 1);
        start = std::max<SInt32>(Integerholen(d, kSuchstart), 1);
        e.Wiederholungneulesen = 0;
    }
    // Runs for Cancel as well, so the dialog is closed on both ways out.
    ModalLoeschen(d, p.Slideshowsearchposition);
    if (item != kSuchok) return;

    p.Slideshowlastvolume = volumeposition;
    bool abgebrochen = false;
    if (p.Slideshowfindkind != 0) {
        SInt16 volume = 0;
        SInt32 ordnerid = 0;
        Str255 name;
        AliasHandle& alias = G_folderptr->Slideshowfindfolder;
        // A folder that was never chosen is reported like one that cannot be found.
        const OSErr err = alias ? Getdirid(alias, volume, ordnerid, name) : OSErr(fnfErr);
        if (err != noErr) {
            Systemalrtausfuehren(err, Str255(), 0);
            return;
        }
        // A chosen folder is searched across mount points below it, while the volume branch stays
        // on one file system.
        Diashowfindausfuehren(volume, ordnerid, abgebrochen, start, false);
        return;
    }
    // Guards the index into volumes, which counts from 0 while the popup counts from 1.
    if (volumeposition < 1 || volumeposition > volumeanzahl) return;
    SInt32 ordnerid = 0;
    // Volumes are told apart by the directory id of their mount point; the volume number passed on
    // is the same for each of them.
    const OSErr err = pv::files::PathToDirID(volumes[std::size_t(volumeposition - 1)].pfad, ordnerid);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(), 0);
        return;
    }
    Diashowfindausfuehren(kPVVolumeRefNum, ordnerid, abgebrochen, start, true);
}

// With n = 3 a list of seven entries keeps the 1st, 4th and 7th and returns 3. An n of 1 or less
// keeps everything, and a nil list gives 0.
SInt32 Jedesnteeintragbehalten(Mfdateihdl liste, SInt32 n) {
    SInt32 anzahl = 0;
    for (Mfdateihdl e = liste; e; e = (**e).Naechstes) {
        ++anzahl;
        for (SInt32 k = 1; k < n && (**e).Naechstes; ++k) {
            Mfdateihdl weg = (**e).Naechstes;
            (**e).Naechstes = (**weg).Naechstes;
            (**weg).Naechstes = nullptr;
            // Listeloeschen also serves to free a whole list, so the entry had to be cut from its
            // successors before this call.
            Listeloeschen(weg);
        }
    }
    return anzahl;
}

// Steps: choose the folder, read it, choose the target, set the movie parameters, convert, move
// the result into place. After the first check each way out releases the global file list, also
// when the user cancels.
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
    // The folder is read as a show reads its folder.
    if (!Slideshowordnereinlesen(ordner, ordnerzaehler) || !G_anfdateiptr)
        return Listefreigeben();

    FSSpec film;
    if (!Pv_standardputfiledialog(film, Meldung(kExportprompt), Meldung(kExportname), Meldung(kExporttitel),
                                  FourCC("MooV")))
        return Listefreigeben();
    // Movieparameter and the batch run see kind 1; from here on each exit has to restore the
    // user's value.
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
    // The working folder shares the target's parent, so the final rename stays within one file
    // system, which rename requires.
    FSSpec arbeitsordner = film;
    arbeitsordner.name = Str63(pv::io::SaveFileName(""));
    SInt32 arbeitsid = 0;
    if (pv::files::SpecToPath(film, zielpfad) != noErr || FSpDirCreate(&arbeitsordner, 0, &arbeitsid) != noErr ||
        pv::files::SpecToPath(arbeitsordner, ordnerpfad) != noErr) {
        p.Savemoviekind = altefilmart;
        return Listefreigeben();
    }

    Mfrec mf{};
    // The movie format is switched on before the menu is built and its index looked up, and reset
    // at the end.
    const SInt32 altfilter = G_savefilteraktivarr[kFilmcode];
    G_savefilteraktivarr[kFilmcode] = 1;
    MenuHandle popup = nullptr;
    Formatmenueerzeugen(kFormatmenue, popup, false, true);
    mf.Ziel.Formatwahl = Speicherindexsortiertermitteln(kFilmcode);
    const SInt32 batchaktiv = p.Batchactive;
    p.Batchactive = 0;

    Mfdateihdl liste = nullptr;
    SInt32 anzahl = 0;
    // This list is separate from the show's list: thinning it leaves the global one alone, and it
    // needs its own Listeloeschen.
    Listeausslideshiwgenerieren(liste, anzahl);
    if (p.Slideshowexportuseimage > 1) Jedesnteeintragbehalten(liste, p.Slideshowexportuseimage);
    FSSpec ziel;
    ziel.vRefNum = arbeitsordner.vRefNum;
    ziel.parID = arbeitsid;
    Listekonvertieren(&mf, liste, 1, nullptr, nullptr, &ziel);
    Listeloeschen(liste);

    const std::string gemacht = ordnerpfad + "/Movie.mov";
    // The presence of the file decides whether the run succeeded. The rename replaces an existing
    // target in one step; if it fails, the old file is still there.
    if (access(gemacht.c_str(), F_OK) == 0 && std::rename(gemacht.c_str(), zielpfad.c_str()) == 0) {
        // The sidecar belonged to the file just replaced. It goes before FSpSetFInfo, so that the
        // new type and creator do not mix with old data.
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
        // The menu leaves the menu list before its memory is disposed of.
        DeleteMenu(kFormatmenue);
        DisposeMenu(popup);
    }
    Listefreigeben();
}
