#include "shell/ImageEditCommands.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "bridges/PrvTextFields.h"
#include "browser/BrowserNotes.h"
#include "effects/CropToSelection.h"
#include "effects/Undo.h"
#include "shell/Clipboard.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "shell/ImageMenuCommands.h"
#include "shell/UnbuiltCommands.h"
#include "tools/ImageInfoPalette.h"
#include "tools/Selection.h"
#include "tools/ToolHelpers.h"
#include "tools/ToolBox.h"
#include "records/Bildrec.h"
#include "printing/Acquisition.h"
#include "windows/ClipboardWindow.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"
#include "tools/WindowClick.h"

namespace {

constexpr SInt32 kEditScrapAbsent = -102;
constexpr SInt16 kTextTool = 20;
constexpr SInt16 kRectangleTool = 3;

bool ScrapHat(OSType flavour) { return Prvgetscraplength(flavour) != kEditScrapAbsent; }

bool Textboxoffen(const Bildrec* b) { return b->Textboxrect.left != b->Textboxrect.right; }

bool Kommentarfeld(const Bildrec* b) { return b->Bildinfofenster && b->Bildinfotxnobjekt; }

}  // namespace

void M_aktbildpaste(Bildrec* bild, SInt32 ampunkt, SInt16 h, SInt16 v) {
    if (!bild) return;
    const bool bilddaten = ScrapHat(FourCC("PICT"));
    const bool text = ScrapHat(FourCC("TEXT"));
    const bool textwerkzeug = bild->Werkzeugcode == kTextTool;
    const bool bildzweig =
        bilddaten && !(text && textwerkzeug && Textboxoffen(bild) && bild->Texttxnobjekt != nullptr);
    if (bildzweig) {
        Bildretten(bild, kUndotexteinsetzen, kUndoinhaltpixel, true);
        Markierungloeschen(bild, false, true);
        SetPortWindowPort(bild->Bildfenster);
        SInt32 x = h, y = v;
        if (ampunkt == 0) {
            Point maus{};
            GetMouse(&maus);
            Punktingrafikumrechnenxy(bild, maus, x, y);  // kept inside the image
        }
        Bildrec* neu = nullptr;
        Clipboardholen(neu, false, x, y, 0, ampunkt != 0 ? -1 : -2, bild);
        Fensterinhaltzeichnen(bild, true);
        Bildgeaendert(bild, true, false, false, false);
        return;
    }
    if (text && Kommentarfeld(bild) && (!textwerkzeug || !Textboxoffen(bild))) {
        Kommentarpaste(bild);
        return;
    }
    if (!text || !textwerkzeug || !Textboxoffen(bild)) return;
    if (bild->Texttxnobjekt) {
        PrvTXNPaste(bild->Texttxnobjekt);
        return;
    }
    if (G_origingParameterPtr && G_origingParameterPtr->Editunicodeinput == 0) Texttoolpaste(bild);
}

namespace {

constexpr SInt16 kFilmbildfehler = 31806;  // message: the movie's frame could not be copied

// Puts the frame the movie shows now on the clipboard as a picture; a frame
// that cannot be decoded leaves the clipboard as it was and says so.
bool Filmbildkopieren(Bildrec* bild) {
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, w, h, 32, nullptr) != noErr || !gw) return false;
    PicHandle picture = nullptr;
    if (PrvMovieFrameToGWorld(bild->Bildfilm, PrvMovieTime(bild->Bildfilm), gw) == noErr)
        picture = PrvGWorldToPicture(gw);
    PrvDisposeGWorld(&gw);
    if (!picture) return false;
    Prvzeroscrap();
    HLock(reinterpret_cast<Handle>(picture));
    Prvputscrap(SInt32(GetHandleSize(reinterpret_cast<Handle>(picture))), FourCC("PICT"), *picture);
    HUnlock(reinterpret_cast<Handle>(picture));
    KillPicture(picture);
    return true;
}

}  // namespace

void M_aktbildcopy(Bildrec* bild) {
    if (!bild) return;
    if (bild->Bildfilm == kVerstecktesbildfilm) {
        // The video window copies a still of the source.
        SeqGrabCopyPictureToClipboard();
    } else if (bild->Bildfilm) {
        // The picture of the movie at its current time.
        if (!Filmbildkopieren(bild)) {
            ALRTOK(kFilmbildfehler, Str255(), Str255(), 0);
            return;
        }
        if (bild->Transparenzaktiv) Notealrtausfuehren(kTransparenznotiz, Str255(), 0);
    } else if (pv::shell::Hatmarkierung(bild)) {
        Clipboardsetzen(bild, PrvLongRectWidth(&bild->Markierungsrect), PrvLongRectHeight(&bild->Markierungsrect),
                        true, false, true);
    } else if (Kommentarfeld(bild)) {
        Kommentarcopy(bild);
    } else if (bild->Texttxnobjekt) {
        PrvTXNCopy(bild->Texttxnobjekt);
    }
    Clipboardfuerfensterholen(true);
}

void M_aktbildcut(Bildrec* bild) {
    if (!bild) return;
    if (pv::shell::Hatmarkierung(bild)) {
        Clipboardsetzen(bild, PrvLongRectWidth(&bild->Markierungsrect), PrvLongRectHeight(&bild->Markierungsrect),
                        false, false, false);
    } else if (Kommentarfeld(bild)) {
        Kommentarcut(bild);
    } else if (bild->Texttxnobjekt) {
        PrvTXNCut(bild->Texttxnobjekt);
    }
    Clipboardfuerfensterholen(true);
}

void M_aktbildclear(Bildrec* bild) {
    if (!bild) return;
    if (pv::shell::Hatmarkierung(bild)) {
        if (!bild->Markierungsgworld) {
            bool kopie = false;
            Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie);
            Bildretten(bild, kUndotextbearbeiten, kUndoinhaltpixel, true);
            Pvdeleteselectioninmasterbitmap(bild);
        }
        Markierungloeschen(bild, false, true);
    } else if (Kommentarfeld(bild)) {
        Kommentarclear(bild);
    } else if (bild->Texttxnobjekt) {
        PrvTXNClear(bild->Texttxnobjekt);
    }
}

void M_aktbildselectall(Bildrec* bild) {
    if (!bild) return;
    // In the text tool's open box Select All takes the box's text, as in
    // every other text field.
    if (bild->Werkzeugcode == kTextTool && Textboxoffen(bild) && bild->Texttxnobjekt) {
        PrvTXNSelectAll(bild->Texttxnobjekt, bild->Texttxnframe);
        PrvTXNDraw(bild->Texttxnobjekt, bild->Texttxnframe);
        return;
    }
    bool geaendert = false;
    Maxmarkierung(bild, false, 0, 1, 1, 1, 1, geaendert, false);
}

void M_aktbildtrimselection(Bildrec* bild) {
    if (bild && pv::shell::Hatmarkierung(bild)) Abschneiden(bild);
}

void PasPasteTIFF(Bildrec* bild, Ptr* daten) {
    if (!bild || !daten || !*daten) return;
    Markierungloeschen(bild, false, true);
    Bildrec* temp = nullptr;
    Initbildptr(temp);
    if (!temp) return;
    Initfuerneuesbild(temp);
    Ptr puffer = *daten;
    const SInt32 laenge = SInt32(GetPtrSize(puffer));
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255(), Str255(), 0);
    FSSpec leer{};
    bool abgebrochen = false;
    if (Tiff_auspacken(temp, puffer, laenge, leer, 0, fortschritt, false, 0, 0, nullptr, abgebrochen, nullptr) &&
        temp->Bildgworld && temp->Bildbreite > 0 && temp->Bildhoehe > 0) {
        // The decoded pixels become the window's floating selection.
        PrvDisposeGWorld(&bild->Markierungsgworld);
        PrvDisposeGWorld(&bild->Markierungsmaske);
        bild->Markierungsgworld = temp->Bildgworld;
        bild->Markierungsmaske = temp->Alphagworld;
        temp->Bildgworld = nullptr;
        temp->Alphagworld = nullptr;
        PrvSetLongRect(&bild->Markierungsrect, 0, 0, temp->Bildbreite, temp->Bildhoehe);
        if (bild->Markierungsregion) DisposeRgn(bild->Markierungsregion);
        bild->Markierungsregion = NewRgn();
        Rect r{0, 0, SInt16(std::min<SInt32>(temp->Bildhoehe, 32767)), SInt16(std::min<SInt32>(temp->Bildbreite, 32767))};
        RectRgn(bild->Markierungsregion, &r);
        bild->Markierungrechteckig = true;
        bild->Markierungvorhanden = 1;
        Fensterinhaltzeichnen(bild, true);
        if (bild->Werkzeugcode != kRectangleTool && bild->Werkzeugfenster) {
            Werkzeugkisteiconmalen(bild->Werkzeugfenster, bild->Werkzeugcode, false);
            Werkzeugkisteiconmalen(bild->Werkzeugfenster, kRectangleTool, true);
        }
        bild->Werkzeugcode = kRectangleTool;
    }
    PrvDisposeGWorld(&temp->Bildgworld);
    PrvDisposeGWorld(&temp->Alphagworld);
    Disposebildptr(temp);
    Infodialogloeschen(fortschritt);
}

void PasPastePICT(Bildrec*, Ptr*) {}
