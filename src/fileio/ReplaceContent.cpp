// Replacing an image window's content with a freshly loaded image, and the
// page change of multi-page files built on it.
#include "fileio/ReplaceContent.h"

#include <algorithm>
#include <iterator>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvTextFields.h"
#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/UpperCalls.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "tools/Navigator.h"
#include "tools/ReviewBar.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "metadata/XmpBridge.h"
#include "windows/SelectionEnd.h"
#include "windows/TextLayers.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/WindowTitles.h"

namespace {

// Frees everything of the window's record that belongs to the image shown:
// undo levels, screen and painting copies, layers, pixels and alpha with
// their colour tables, the CMYK copy and the selection.
void Altesfreigeben(Bildrec* bild) {
    Undofreecomplete(bild);
    Freescreengworlds(bild, false);
    Freetempgworld(bild, false);
    if (bild->Layerliste || bild->Layeranzahl) Pvdeletelayers(bild);
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    PrvDisposeGWorld(&bild->Alphagworld);
    PrvDisposeCTab(&bild->Alphafarbtabelle);
    PrvDisposeGWorld(&bild->Cmykgworld);
    if (bild->Markierungsregion || bild->Markierungsgworld || bild->Markierungsmaske || bild->Markierungvorhanden) {
        Freewindowselectiongworld(bild);
        if (bild->Markierungsregion) DisposeRgn(bild->Markierungsregion);
        bild->Markierungsregion = nullptr;
        bild->Markierungvorhanden = 0;
    }
}

template <typename T>
void Nehmen(T& ziel, T& quelle) {
    ziel = quelle;
    quelle = T{};
}

// The metadata of the file: the window's own is freed, the loaded record's
// taken (the loaded record keeps nothing of it).
void Metadatentauschen(Bildrec* bild, Bildrec* geladen) {
    if (bild->Xmphdl) DisposeHandle(bild->Xmphdl);
    Nehmen(bild->Xmphdl, geladen->Xmphdl);
    if (bild->Xmpdaten) XMPDispose(bild->Xmpdaten);
    Nehmen(bild->Xmpdaten, geladen->Xmpdaten);
    if (bild->Exifdaten) ExifDisposeInfo(bild->Exifdaten);
    Nehmen(bild->Exifdaten, geladen->Exifdaten);
    if (bild->Exifsegment) DisposePtr(bild->Exifsegment);
    Nehmen(bild->Exifsegment, geladen->Exifsegment);
    Nehmen(bild->Exifsegmentlaenge, geladen->Exifsegmentlaenge);
    if (bild->Iptcdaten) Exitiptchdl(bild->Iptcdaten);
    Nehmen(bild->Iptcdaten, geladen->Iptcdaten);
    if (bild->Kommentarhdl) DisposeHandle(bild->Kommentarhdl);
    Nehmen(bild->Kommentarhdl, geladen->Kommentarhdl);
}

void Fensterinvalidieren(WindowRef fenster) {
    if (fenster && IsValidWindowPtr(fenster)) Invalfenster(fenster);
}

}  // namespace

void Replacebildcontent(Bildrec* bild, Bildrec*& geladen, SInt32 seitenindex) {
    if (!geladen) return;
    if (!bild || bild == geladen) {
        if (!bild) Fensterinhaltloeschen(geladen);
        geladen = nullptr;
        return;
    }

    Altesfreigeben(bild);

    // The new pixels, their properties and palette.
    Nehmen(bild->Bildgworld, geladen->Bildgworld);
    Nehmen(bild->Bildfarbtabelle, geladen->Bildfarbtabelle);
    Nehmen(bild->Alphagworld, geladen->Alphagworld);
    Nehmen(bild->Alphafarbtabelle, geladen->Alphafarbtabelle);
    bild->Bildbreite = geladen->Bildbreite;
    bild->Bildhoehe = geladen->Bildhoehe;
    bild->Bildtiefe = geladen->Bildtiefe;
    bild->Seitenanzahl = geladen->Seitenanzahl;
    bild->Aufloesungx = geladen->Aufloesungx;
    bild->Aufloesungy = geladen->Aufloesungy;
    std::copy(std::begin(geladen->Bildpalette), std::end(geladen->Bildpalette), bild->Bildpalette);
    std::copy(std::begin(geladen->Alphapalette), std::end(geladen->Alphapalette), bild->Alphapalette);
    bild->Seitenindex = seitenindex;
    // What describes the pixels goes with them: colour mode, transparent
    // colour, format and file size; the content is the file's, so it is
    // unchanged.
    bild->Farbmodus = geladen->Farbmodus;
    bild->Transparenzaktiv = geladen->Transparenzaktiv;
    bild->Transparenzindex = geladen->Transparenzindex;
    bild->Transparenzfarbe = geladen->Transparenzfarbe;
    bild->Formatname = geladen->Formatname;
    bild->Formatcode = geladen->Formatcode;
    bild->Bilddateigroesse = geladen->Bilddateigroesse;
    bild->Bildveraendert = false;
    bild->Framegeaendert = false;
    bild->Pixelveraendert = false;

    // Fit into the window: scaled down when larger, else 1:1.
    Rect inhalt{};
    Bildfenstercontentrectsetzen(bild, &inhalt);
    const SInt32 breite = inhalt.right - inhalt.left;
    const SInt32 hoehe = inhalt.bottom - inhalt.top;
    double zoom = 1.0;
    if (breite > 0 && hoehe > 0 && bild->Bildbreite > 0 && bild->Bildhoehe > 0 &&
        (bild->Bildbreite > breite || bild->Bildhoehe > hoehe))
        zoom = std::min(double(breite) / bild->Bildbreite, double(hoehe) / bild->Bildhoehe);
    bild->Zoomfaktorx = zoom;
    bild->Zoomfaktory = zoom;
    Bildoffsetsueberpruefen(bild, false);

    if (bild->Bildfenster) {
        PrvTXNDeleteObject(&bild->Texttxnobjekt);
        bild->Texttxnframe = 0;
        Fensterinvalidieren(bild->Bildfenster);
        Fensterinvalidieren(bild->Bildinfofenster);
        Fensterinvalidieren(bild->Detailfenster);
        Fensterinvalidieren(bild->Referenzfenster);
        Recalculatereferenzfenster(bild);
    }

    // The file the content came from, and its metadata.
    bild->Dateispec = geladen->Dateispec;
    bild->Dateivorhanden = geladen->Dateivorhanden;
    bild->Unicodename = geladen->Unicodename;
    bild->Unicodenamevorhanden = geladen->Unicodenamevorhanden;
    bild->Quelldateispec = geladen->Quelldateispec;
    bild->Farbprofilspec = geladen->Farbprofilspec;
    bild->Farbprofilaktiv = geladen->Farbprofilaktiv;
    Metadatentauschen(bild, geladen);
    Fensterinhaltloeschen(geladen);

    if (bild->Bildfenster)
        Fensternamesetzen(bild->Dateispec, bild->Dateivorhanden, bild->Bildveraendert, bild->Bildfenster, bild);
    if (bild->Dateivorhanden) {
        SInt32 etikett = 0;
        if (originGetFileLabel(bild->Dateispec, etikett) == noErr) bild->Labelwert = etikett;
    }
    Operatorzuruecksetzen(bild);
}

Bildrec* Seiteeinlesen(const Bildrec* bild, SInt32 seitenindex) {
    if (!bild) return nullptr;
    // The image's file, or the file first chosen when that one is gone.
    FSSpec datei = bild->Dateispec;
    FInfo info{};
    const bool gewaehlt = bild->Quelldateispec.vRefNum != 0 || bild->Quelldateispec.parID != 0;
    if (FSpGetFInfo(&datei, &info) != noErr && gewaehlt) datei = bild->Quelldateispec;

    // The page is asked for as the next page of a running page counter, which
    // is how readers take it in the silent open mode.
    Seitenanforderung seite;
    seite.aktiv = true;
    seite.seite = seitenindex;
    seite.anzahl = 0;

    Bildrec* geladen = nullptr;
    bool ok = false;
    {
        const pv::prefs::SettingsOverride nichtbestes([](Parameterrec& q) { q.Openicobestbydefault = 0; });
        ok = Bildladen(1, geladen, true, datei, false, 1, false, false, 0, 0, false, &seite, nullptr);
    }
    if (!ok || !geladen) {
        if (geladen) Fensterinhaltloeschen(geladen);
        return nullptr;
    }
    return geladen;
}

bool Seitenwechselausfuehren(Bildrec* bild, OSType sichernoption, SInt32 seitenindex) {
    if (!bild) return false;
    if (!pv::services::Bildwirklichschliessen(bild, false, sichernoption)) return false;
    Bildrec* geladen = Seiteeinlesen(bild, seitenindex);
    if (!geladen) return false;
    Replacebildcontent(bild, geladen, seitenindex);
    return true;
}
