/*
 * Closes image windows and frees image records, which hang in a list behind the head G_anfbildptr.
 * Both forms of Fenster_loeschen lead to Bildschliessen, which first closes an image that depends
 * on this one, then refuses if a layout uses the image, and otherwise frees the contents, closes
 * the palettes and the window, unlinks the record and disposes it. Positions are written to the
 * settings on the way, while the windows still exist. Fensterinhaltloeschen is the shorter path
 * for records without windows. Both paths share Bildinhaltloeschen, which has to run before the
 * record itself goes.
 */
#include "windows/CloseImage.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/UpperServices.h"
#include "foundation/UpperCalls.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "tools/ImageInfoPalette.h"
#include "tools/WindowClick.h"
#include "records/Bildrec.h"
#include "bridges/PrvMemory.h"
#include "fileio/BackgroundLoading.h"
#include "formats/vector/ExternalEditors.h"
#include "metadata/XmpBridge.h"
#include "tools/FilmPalette.h"
#include "windows/DragHandlers.h"
#include "windows/InfoPaletteDrags.h"
#include "windows/LayoutEditing.h"
#include "windows/SelectionEnd.h"
#include "windows/TextLayers.h"
#include "windows/ImageDrawing.h"
#include "windows/ResourceCopies.h"
#include "windows/WindowTitles.h"

namespace {

constexpr OSType kVierleerzeichen = FourCC("    ");

// The listed record before `bild` (the head when it is the first); nil when
// `bild` is not in the list.
Bildrec* Vorgaenger(const Bildrec* bild) {
    if (!bild) return nullptr;
    // The search starts at the head, so the first image gets the head as its predecessor. In a
    // list of head, A, B, A gives the head, B gives A, and the head itself gives nil.
    for (Bildrec* p = G_anfbildptr; p; p = p->Naechstes) {
        if (p->Naechstes == bild) return p;
    }
    return nullptr;
}

Bildrec* Bildmitfenster(WindowRef window) {
    if (!window || !G_anfbildptr) return nullptr;
    for (Bildrec* p = G_anfbildptr->Naechstes; p; p = p->Naechstes) {
        if (p->Bildfenster == window) return p;
    }
    return nullptr;
}

Parameterrec* Einstellungen() { return G_origingParameterPtr; }

// Keeps a palette's position in the setting and closes it.
void Paletteschliessen(WindowRef& palette, SInt32 Parameterrec::*position) {
    if (!palette) return;
    // A nil position closes the palette without keeping its place, as for Koordinatenfenster. A
    // window that is no longer valid is neither read nor deleted; only the field is cleared.
    if (Parameterrec* p = Einstellungen(); p && position && IsValidWindowPtr(palette)) {
        p->*position = Fensterpositionholen(palette);
    }
    if (IsValidWindowPtr(palette)) {
        Prvfensterloeschen(palette);
    } else {
        palette = nullptr;
    }
}

void Bildschliessen(Bildrec* bild, bool& refused);

// Closes the first listed image whose alpha channel `bild` is shown by.
void Abhaengigesbildschliessen(const Bildrec* bild) {
    if (!bild || !G_anfbildptr) return;
    for (Bildrec* p = G_anfbildptr->Naechstes; p; p = p->Naechstes) {
        if (p != bild && p->Zugehoerigesbild == bild) {
            bool refused = false;
            // This call first closes what in turn depends on p. The loop ends right after it,
            // since p may have been freed and the walk could not go on from it.
            Bildschliessen(p, refused);
            return;
        }
    }
}

void Bildschliessen(Bildrec* bild, bool& refused) {
    refused = false;
    if (!bild) return;
    Abhaengigesbildschliessen(bild);
    refused = false;

    // Tested before anything of this record is freed, so a refused image keeps its contents and
    // its windows.
    if (Bildinlayout(bild)) {
        ALRTOK(kMeldungbildinlayout, Str255(bild->Dateispec.name), Str255(), 0);
        refused = true;
        return;
    }

    Bildinhaltloeschen(bild);

    if (bild->Bildinfofenster) {
        // Its drop handlers go before the palette does (a second removal by
        // the palette's hiding finds nothing left).
        Textdragroutinenentfernen(bild);
        Bildinfotoggeln(bild);
        // The palette belongs to this record: it must not outlive it.
        if (bild->Bildinfofenster && IsValidWindowPtr(bild->Bildinfofenster)) Prvfensterloeschen(bild->Bildinfofenster);
        bild->Bildinfofenster = nullptr;
    }
    Paletteschliessen(bild->Werkzeugfenster, &Parameterrec::Windowpositiontoolbox);
    Paletteschliessen(bild->Koordinatenfenster, nullptr);
    Paletteschliessen(bild->Farbenfenster, &Parameterrec::Windowpositioncolors);
    Paletteschliessen(bild->Musterauswahlfenster, &Parameterrec::Windowpositionpattern);
    Paletteschliessen(bild->Referenzfenster, &Parameterrec::Windowpositionreference);
    if (bild->Detailfenster) {
        // The size is kept as well as the position, and has to be read before Paletteschliessen
        // removes the window.
        if (Parameterrec* p = Einstellungen(); p && IsValidWindowPtr(bild->Detailfenster)) {
            Rect r{};
            GetWindowPortBounds(bild->Detailfenster, &r);
            p->Displaydetailwidth = r.right - r.left;
            p->Displaydetailheight = r.bottom - r.top;
        }
        Paletteschliessen(bild->Detailfenster, &Parameterrec::Windowpositiondetail);
    }
    Paletteschliessen(bild->Layerfenster, &Parameterrec::Windowlayerpos);
    if (bild->Filmfenster) Filmfensterschliessen(bild);

    if (bild->Detailregion) DisposeRgn(bild->Detailregion);
    bild->Detailregion = nullptr;

    if (bild->Bildfenster) {
        // Removing the drag handlers and reading the position both need the window, so they come
        // before it is deleted.
        Pictdragroutinenentfernen(bild, bild->Bildfenster);
        if (Parameterrec* p = Einstellungen(); p && IsValidWindowPtr(bild->Bildfenster)) {
            p->Windowpictureposition = Fensterpositionholen(bild->Bildfenster);
        }
    }
    // The zoom field is a TextEdit record and not a control, so deleting the window would not free
    // it.
    if (bild->Zoomeingabe) TEDispose(bild->Zoomeingabe);
    bild->Zoomeingabe = nullptr;
    PrvDisposeGWorld(&bild->Linealgworldh);
    PrvDisposeGWorld(&bild->Linealgworldv);

    // The window's controls go with it.
    if (bild->Bildfenster && IsValidWindowPtr(bild->Bildfenster)) Prvfensterloeschen(bild->Bildfenster);
    bild->Bildfenster = nullptr;
    bild->Hilfeinhaltupp = nullptr;

    // With a type of 0 or four blanks no event is sent. Otherwise it goes out here, while
    // Editdateispec can still be read from the record.
    if (bild->Oeffnentyp != kVierleerzeichen && bild->Oeffnentyp != 0) {
        Eventaneditcallersenden(0, bild->Editdateispec, bild->Editdateispec, bild->Oeffnentyp);
    }
    if (bild->Bildloadtask) Exitbildloadtask(bild->Bildloadtask);

    // Unlinked before the disposal, while Naechstes can still be read: closing A in head, A, B
    // makes the head point to B. A record outside the list has no predecessor and is just freed.
    if (Bildrec* vorher = Vorgaenger(bild)) vorher->Naechstes = bild->Naechstes;
    Disposebildptr(bild);

    if (auto f = pv::services::Shell().Fensteraktivieren) f(FrontWindow());
}

}  // namespace

void Fenster_loeschen(Bildrec* bild, bool& refused) {
    refused = false;
    if (!bild) return;
    Bildschliessen(bild, refused);
}

void Fenster_loeschen(WindowRef& window, bool& refused) {
    refused = false;
    if (!window) return;
    if (Bildrec* bild = Bildmitfenster(window)) {
        Bildschliessen(bild, refused);
        // After a refusal the caller's variable keeps its window. After a close it is written when
        // the record is already freed, so it has to be a variable outside that record.
        if (!refused) window = nullptr;
        return;
    }
    // A palette: only the info, tool box, pattern and colour palettes are
    // looked up.
    if (!G_anfbildptr) return;
    for (Bildrec* p = G_anfbildptr->Naechstes; p; p = p->Naechstes) {
        for (WindowRef* feld : {&p->Bildinfofenster, &p->Werkzeugfenster, &p->Musterauswahlfenster, &p->Farbenfenster}) {
            if (*feld == window) {
                Prvfensterloeschen(*feld);
                window = nullptr;
                return;
            }
        }
    }
}

void Slicesfreigeben(Bildrec* image) {
    if (!image) return;
    if (image->Slices) {
        auto* eintraege = reinterpret_cast<Sliceeintrag*>(*image->Slices);
        // The count is held to what the block can contain: a Sliceanzahl of 10 with room for 4
        // entries frees 4. The texts go first, because their handles stand in the block that is
        // disposed after the loop.
        const SInt32 anzahl =
            std::min<SInt32>(image->Sliceanzahl, SInt32(GetHandleSize(image->Slices) / Size(sizeof(Sliceeintrag))));
        for (SInt32 i = 0; i < anzahl; ++i) {
            if (eintraege[i].text1) DisposeHandle(eintraege[i].text1);
            if (eintraege[i].text2) DisposeHandle(eintraege[i].text2);
        }
        DisposeHandle(image->Slices);
    }
    image->Slices = nullptr;
    image->Sliceanzahl = 0;
}

// Fields whose blocks are released here with DisposeHandle or DisposePtr are cleared as well, so a
// second call does not free those blocks again.
void Bildinhaltloeschen(Bildrec* image) {
    if (!image) return;
    if (image->Markierungsregion || image->Markierungsgworld || image->Markierungsmaske) {
        Freewindowselectiongworld(image);
        if (image->Markierungsregion) DisposeRgn(image->Markierungsregion);
        image->Markierungsregion = nullptr;
        image->Markierungvorhanden = 0;
    }
    PrvDisposeGWorld(&image->Cmykgworld);
    PrvDisposeGWorld(&image->Bildgworld);
    PrvDisposeCTab(&image->Bildfarbtabelle);
    PrvDisposeGWorld(&image->Alphagworld);
    PrvDisposeCTab(&image->Alphafarbtabelle);
    if (image->Filmzusatzhandle) DisposeHandle(image->Filmzusatzhandle);
    image->Filmzusatzhandle = nullptr;
    Undofreecomplete(image);
    // The frames are freed whatever the animation kind says: a frame list
    // without a kind would otherwise be lost.
    if (image->Filmframes) Bildfilmhdlloeschen(image->Filmframes, image->Filmframeanzahl, image->Filmtyp);
    if (image->Kommentarhdl) Disposehdl(image->Kommentarhdl);
    Slicesfreigeben(image);
    if (image->Iptcdaten) Exitiptchdl(image->Iptcdaten);
    if (image->Punktaufzeichnung) DisposeHandle(image->Punktaufzeichnung);
    image->Punktaufzeichnung = nullptr;
    PrvDisposeGWorld(&image->Referenzgworld);
    // The controller goes before the movie it controls.
    PrvDisposeMovieController(image->Filmcontroller);
    // Compared first, so that this special value leads to SeqGrabClose and is not passed to
    // PrvDisposeMovie.
    if (image->Bildfilm == kVerstecktesbildfilm) {
        pv::services::SeqGrabClose();
    } else if (image->Bildfilm) {
        PrvDisposeMovie(image->Bildfilm);
    }
    image->Bildfilm = nullptr;
    if (image->Exifdaten) ExifDisposeInfo(image->Exifdaten);
    if (image->Exifsegment) DisposePtr(image->Exifsegment);
    image->Exifsegment = nullptr;
    image->Exifsegmentlaenge = 0;
    if (image->Quelldatenptr) DisposePtr(image->Quelldatenptr);
    image->Quelldatenptr = nullptr;
    if (image->Zusatzinfohdl) DisposeHandle(image->Zusatzinfohdl);
    image->Zusatzinfohdl = nullptr;
    if (image->Graukopie16) DisposeHandle(image->Graukopie16);
    image->Graukopie16 = nullptr;
    // Held to the range from 0 to kPfademaxanzahl: a count of -3 frees nothing, and one that is
    // too large stops at kPfademaxanzahl.
    const SInt32 pfade = image->Pfadanzahl < 0 ? 0 : (image->Pfadanzahl > kPfademaxanzahl ? kPfademaxanzahl : image->Pfadanzahl);
    for (SInt32 i = 0; i < pfade; ++i) {
        Pfadeintrag& pfad = image->Pfade[i];
        if (pfad.name) DisposeHandle(pfad.name);
        if (pfad.daten) DisposeHandle(pfad.daten);
        pfad = Pfadeintrag{};
    }
    image->Pfadanzahl = 0;
    if (image->Xmpdaten) XMPDispose(image->Xmpdaten);
    if (image->Layerliste || image->Layeranzahl) Pvdeletelayers(image);

    // Further blocks the record owns: the raw XMP packet, the text tool's
    // characters and the drawing copies.
    if (image->Xmphdl) DisposeHandle(image->Xmphdl);
    image->Xmphdl = nullptr;
    if (image->Textinhalt) DisposeHandle(image->Textinhalt);
    image->Textinhalt = nullptr;
    if (image->Metadatenlisting) DisposeHandle(image->Metadatenlisting);
    image->Metadatenlisting = nullptr;
    Freescreengworlds(image, false);
    PrvDisposeGWorld(&image->Tempgworld);
    PrvDisposeGWorld(&image->Tempalphagworld);
}

void Fensterinhaltloeschen(Bildrec*& image) {
    if (!image) return;
    // Only a record marked as listed is searched for. The predecessor is then linked past it
    // before the disposal, because Naechstes is read from the record.
    Bildrec* vorher = image->Inbildliste ? Vorgaenger(image) : nullptr;
    Bildinhaltloeschen(image);
    if (vorher) vorher->Naechstes = image->Naechstes;
    Disposebildptr(image);
    // When there is no list head at this point, a new one is set up, so that the list can be used
    // again.
    if (!G_anfbildptr) Initbildptr(G_anfbildptr);
}

bool Bildspecvalid(const Bildrec* image) {
    if (!image) return false;
    // A set flag answers without asking the file system.
    if (image->Dateivorhanden) return true;
    FInfo info{};
    return FSpGetFInfo(&image->Dateispec, &info) == noErr;
}

void Bildtexteditentfernen(Bildrec* bild) {
    pv::windows::Zoomeingabeentfernen(bild);
}

void Ggfschliessen(WindowRef& palette) {
    // A window that is no longer valid is not disposed, but the field is cleared in both cases.
    if (palette && IsValidWindowPtr(palette)) DisposeWindow(palette);
    palette = nullptr;
}

SInt32 Bildfenstercount() {
    // The head is no image, so counting starts behind it: head, A, B gives 2, and a missing head
    // gives 0. A record counts whether or not it has a window.
    SInt32 count = 0;
    for (const Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) ++count;
    return count;
}
