// Split saving (batch code 8), colour gathering for a common palette (code
// 38), the batch movie made after a conversion run, and the events served
// once per file of a run.
#include "batch/SplitSaving.h"

#include <cmath>
#include <string>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/TargetNames.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovieExport.h"
#include "fileio/FileIO.h"
#include "fileio/FormatCodes.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/ModalDialogs.h"
#include "foundation/OptimalPalette.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"

namespace {


Bildrec* Batchladen(Mfdateirec* eintrag, Ladeoptionen* bereich) {
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, pv::batch::Eintragspec(*eintrag), false, kOeffnenmodusbatch, false, false, 0, 0,
                   false, nullptr, bereich) ||
        !bild || !bild->Bildgworld) {
        if (bild) pv::services::Fensterinhaltloeschen(bild);
        return nullptr;
    }
    return bild;
}

}  // namespace

bool Aufgeteiltspeichern(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 zielposition) {
    if (!eintrag || !G_saveprefsptr || !G_origingParameterPtr) return false;
    // 1.
    Bildrec* bild = Batchladen(eintrag, nullptr);
    if (!bild) return false;
    // 3. The target: the entry's name with the extension of the target format.
    Str255 name(eintrag->Anzeigename.empty() ? pv::batch::Eintragname(*eintrag) : eintrag->Anzeigename.str());
    if (G_origingParameterPtr->Batchchangeextension != 0) Endungfuerformataendern(name, zielposition);
    std::string ordner;
    FSSpec datei;
    bool ok = pv::batch::Einzelname(name.str()) && pv::batch::Ordnerpfad(ziel, ordner);
    if (ok) {
        const OSErr e = pv::files::PathToSpec(ordner + "/" + name.str(), datei);
        ok = e == noErr || e == fnfErr;
    }
    ok = ok && Speicherformatinaktbildsetzen(bild, zielposition);
    if (ok) {
        // 2. The central save splits this one save into tiles.
        // The setting is put back afterwards.
        const SInt32 vorher = G_origingParameterPtr->Savedosplit;
        G_origingParameterPtr->Savedosplit = -1;
        HFSUniStr255 uniname{};
        SInt32 uniflag = 0;
        Speichereinstellungen einstellungen = *G_saveprefsptr;
        ok = pv::services::Bildspeichern(bild, datei, uniname, uniflag, false, true, false, false, 1, false,
                                         einstellungen);
        G_origingParameterPtr->Savedosplit = vorher;
    }
    pv::services::Fensterinhaltloeschen(bild);
    return ok;
}

bool Farbensammeln(Mfdateirec* eintrag, Handle histogramm, SInt32& pixelsumme) {
    // 1.
    G_abbrechen = false;
    if (!eintrag || !histogramm) return false;
    Bildrec* bild = Batchladen(eintrag, nullptr);
    if (!bild) return !G_abbrechen;
    // 2.
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        Histogramm3dberechnen(histogramm, SInt16(PrvGetPixelDepth(bild->Bildgworld)), bild->Bildbreite,
                              bild->Bildhoehe, PrvGetBaseAddr(bild->Bildgworld), bild->Bildpalette, pixelsumme == 0,
                              PrvGetRowBytes(bild->Bildgworld), 5);
    }
    // 3. The total saturates instead of wrapping: it only has to stay above 0.
    const SInt64 summe = SInt64(pixelsumme) + SInt64(bild->Bildbreite) * bild->Bildhoehe;
    pixelsumme = SInt32(std::min<SInt64>(summe, 0x7FFFFFFF));
    pv::services::Fensterinhaltloeschen(bild);
    return true;
}

void Batchfilmerzeugen(Mfrec* mf, const FSSpec& film) {
    if (!mf || !G_origingParameterPtr || !G_saveprefsptr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    const Speichereinstellungen& s = *G_saveprefsptr;
    // Every frame is written: the run's frame buffer goes.
    PrvDisposeGWorld(&mf->Filmrahmen);
    // 1.
    if (mf->Filmbildanzahl < 1) return;
    // 3. 600ths of a second per frame (a rate of 0 shows one frame a second).
    const double rate = double(Speicherwort(s, kSpFilmbildrate)) / 65536.0;
    const SInt32 dauer = rate > 0 ? std::max<SInt32>(1, SInt32(std::lround(600.0 / rate))) : 600;
    // 4.
    FSSpec ziel = film;
    FSSpec vorhanden;
    // The question may give the movie another name: a free one, or one typed
    // in. It is then written under a short stand-in and given that name once
    // it is complete.
    HFSUniStr255 uniname{};
    SInt32 uniflag = 0;
    if (FSMakeFSSpec(film.vRefNum, film.parID, film.name, &vorhanden) == noErr) {
        Boolean stop = false;
        const bool schreiben = Ueberschreiben(ziel, uniflag, uniname, stop, mf);
        if (stop) G_abbrechen = true;
        if (!schreiben) {
            // The frames of this run are not wanted any more.
            PrvMakePictureMovie(FSSpec{}, mf->Filmbildanzahl, nullptr, dauer, 0, 0, 0, 0, 0, false, 1, 1);
            mf->Filmbildanzahl = 0;
            return;
        }
    }
    // 2. The slide show's background music; a file that cannot be found
    // leaves the movie silent.
    FSSpec musik;
    const FSSpec* ton = nullptr;
    if (G_slideshowsettingsptr->Hintergrundmusik != 0 && G_folderptr && G_folderptr->Slideshowsound &&
        pv::aliases::ResolveAliasHandle(G_folderptr->Slideshowsound, musik) == noErr)
        ton = &musik;
    // 5.
    // The frames were drawn at the movie's size (Filmbildschreiben).
    const bool eigenegroesse = p.Savemoviesize2 != 0 && mf->Filmbreite > 0 && mf->Filmhoehe > 0;
    const SInt32 breite = eigenegroesse ? mf->Filmbreite : p.Savemoviewidth;
    const SInt32 hoehe = eigenegroesse ? mf->Filmhoehe : p.Savemovieheight;
    OSErr status = noErr;
    if (p.Exportmovieuseeffects == 0) {
        status = PrvMakePictureMovie(ziel, mf->Filmbildanzahl, ton, dauer, OSType(Speicherwort(s, kSpFilmcodectyp)),
                                     SInt16(Speicherwort(s, kSpFilmtiefe) & 0xFFFF),
                                     Speicherwort(s, kSpFilmqualitaet), Speicherwort(s, kSpFilmzeitqualitaet),
                                     Speicherwort(s, kSpFilmschluesselbildrate), false, breite, hoehe);
    } else {
        // The transition chosen for movie exports; a cross-dissolve when
        // none has been chosen yet.
        Handle eigenes = Gmovieexporteffekthdl ? nullptr : PrvNewEffectDescription(FourCC("dslv"));
        Handle effekt = Gmovieexporteffekthdl ? Gmovieexporteffekthdl : eigenes;
        if (effekt) {
            status = PrvMakeTransitionMovie(ziel, effekt, mf->Filmbildanzahl, ton, dauer, false, breite, hoehe);
        } else {
            // No movie: its frame pictures go all the same.
            PrvMakePictureMovie(FSSpec{}, mf->Filmbildanzahl, nullptr, dauer, 0, 0, 0, 0, 0, false, 1, 1);
            status = memFullErr;
        }
        if (eigenes) DisposeHandle(eigenes);
    }
    if (status == noErr && uniflag != 0) {
        status = PrvRenameUnicode(ziel, uniname, 0);
        if (status != noErr) {
            // A movie left under the stand-in would never be seen.
            FSSpec rest;
            if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, ziel.name, &rest) == noErr) FSpDelete(&rest);
            Systemalrtausfuehren(
                status, pv::alerts::NameText(pv::files::UnicodeNameToText(pv::files::UniView(uniname))), 1);
        }
    } else if (status != noErr) {
        Systemalrtausfuehren(status, Str255(ziel.name), 1);
    }
    mf->Filmbildanzahl = 0;
    // 6. The movie writer already keeps the movie in the file's data fork:
    // flattening has nothing left to do.
}

void Mfereignisbehandeln(bool warten, Mfrec* mf) {
    // 1. Keys stay in the queue: the run's Command-period poll reads them.
    EventRecord event{};
    const EventMask maske = EventMask(everyEvent & ~(keyDownMask | keyUpMask | autoKeyMask));
    if (!WaitNextEvent(maske, &event, warten ? 1 : 0, nullptr)) return;
    // 2.
    DialogRef dialog = mf ? mf->Dialog : nullptr;
    WindowRef dialogfenster = dialog ? GetDialogWindow(dialog) : nullptr;
    WindowRef fenster = nullptr;
    const WindowPartCode teil = FindWindow(event.where, &fenster);
    if (dialog) SetPortDialogPort(dialog);
    switch (event.what) {
        case mouseDown:
            // 3. A click on the batch window changes nothing of the run.
            if (teil == inMenuBar) {
                MenuSelect(event.where);
                HiliteMenu(0);
            } else if (teil == inContent || teil == inDrag) {
                if (!dialogfenster || fenster != dialogfenster) {
                    pv::foundation::ModalBeep();
                } else if (teil == inContent) {
                    DialogRef welcher = nullptr;
                    DialogItemIndex item = 0;
                    DialogSelect(&event, &welcher, &item);
                } else {
                    const Rect grenzen = pv::ui::ScreenBounds();
                    DragWindow(dialogfenster, event.where, &grenzen);
                }
            }
            break;
        case updateEvt: {
            // 4.
            WindowRef ziel = reinterpret_cast<WindowRef>(event.message);
            if (dialogfenster && ziel == dialogfenster) {
                BeginUpdate(dialogfenster);
                DrawDialog(dialog);
                EndUpdate(dialogfenster);
            } else if (auto f = pv::services::Shell().DoUpdateEventAusfuehren) {
                f(ziel);
            }
            break;
        }
        case osEvt:
            // 5.
            if (auto f = pv::services::Shell().OperatingSystemEventAusfuehrenModal) f(UInt32(event.message));
            break;
        case kHighLevelEvent:
            if (auto f = pv::services::Shell().HighLevelEventAusfuehren) f(&event);
            break;
        default:
            break;
    }
}
