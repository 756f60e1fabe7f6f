// The picture-frame export (see PictureFrameExport.h).
#include "browser/PictureFrameExport.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "bridges/PrvGWorld.h"
#include "browser/ExportSupport.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"

namespace {

// The dialog's ID, its index into the remembered dialog positions, and the prompt number handed to
// the folder chooser.
constexpr SInt16 kRahmendialog = 4049;
constexpr SInt16 kRahmenposslot = 209;
constexpr SInt16 kRahmenprompt = 1231;

// The image whose preview the dialog draws, and the dialog's current frame.
Bildrec* g_rahmenvorschau = nullptr;

// Brings a typed size into 200 to 2000 pixels: 50 becomes 200 and 5000 becomes 2000. The preview
// and the stored setting both go through it, so they agree, and the sides fit the 16-bit fields of
// a Rect.
SInt32 Rahmenseite(SInt32 wert) { return std::clamp<SInt32>(wert, 200, 2000); }

// Draw callback of item 12. It reads the sizes and the radio button from the dialog afresh on each
// call, so a redraw is enough to show a change; without a preview image it leaves the white box
// with its grey border.
void Rahmenvorschauzeichnen(DialogRef d, DialogItemIndex item) {
    Rect feld = Itemrechteck(d, item);
    RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF}, grau{0x8000, 0x8000, 0x8000};
    RGBForeColor(&weiss);
    PaintRect(&feld);
    RGBForeColor(&grau);
    FrameRect(&feld);
    // CopyBits colours what it copies by the port's foreground colour, so black has to be set
    // again before the picture is drawn.
    RGBColor schwarz{0, 0, 0};
    RGBForeColor(&schwarz);
    InsetRect(&feld, 2, 2);
    if (!g_rahmenvorschau) return;
    const SInt32 breite = Rahmenseite(Integerholen(d, 6)), hoehe = Rahmenseite(Integerholen(d, 7));
    GWorldPtr puffer = pv::browserexport::Rahmenbild(g_rahmenvorschau->Bildgworld, breite, hoehe,
                                                     Controlstatusholen(d, 10));
    if (!puffer) return;
    // Source and target start out the same size; the target is then scaled and centred into the
    // box, so the preview keeps the proportions of the frame.
    Rect quelle{0, 0, SInt16(hoehe), SInt16(breite)};
    Rect ziel = quelle;
    AinBZentrierenMitScale(ziel, feld);
    {
        // Holds the buffer's pixels for the copy. The inner block ends the lock before the buffer
        // is disposed of below.
        pv::bridges::GWorldLock sperre(puffer);
        GrafPtr port = nullptr;
        GetPort(&port);
        CopyBits(GetPortBitMapForCopyBits(puffer), GetPortBitMapForCopyBits(port), &quelle, &ziel, srcCopy, nullptr);
    }
    PrvDisposeGWorld(&puffer);
}

// Dialog 4049; false on Cancel.
bool Rahmendialog(const std::string& erstedatei) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    // A width or height of 0 counts as not yet set and becomes 800 x 600. This is stored even when
    // the dialog is then cancelled.
    if (p->Editpictureframewidth == 0) p->Editpictureframewidth = 800;
    if (p->Editpictureframeheight == 0) p->Editpictureframeheight = 600;
    // Stands in for the remembered position when there is no position record, so that the
    // reference below has something to refer to.
    SInt32 dummy = 0;
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kRahmenposslot] : dummy;
    DialogRef d = Modalzeichnennoshow(kRahmendialog, position);
    if (!d) return false;
    Integersetzen(d, 6, p->Editpictureframewidth);
    Integersetzen(d, 7, p->Editpictureframeheight);
    Itemtextselektieren(d, 6);
    // In spite of the field's name, 1 selects button 10, which Rahmenbild gets as `einpassen`: the
    // picture whole on black. Other values select button 9, the cropped picture.
    Radiobuttons(d, 9, 10, p->Editpictureframecropping == 1 ? 10 : 9);
    // The preview is loaded, converted and hooked to item 12 before the window is shown, so that
    // the first drawing already finds it.
    g_rahmenvorschau = erstedatei.empty() ? nullptr : pv::browserexport::Leiseladen(erstedatei);
    if (g_rahmenvorschau && !pv::browserexport::Auf32bitohnealpha(g_rahmenvorschau))
        pv::browserexport::Bildfreigeben(g_rahmenvorschau);
    UserItemUPP zeichner = Useritemsetzen(d, 12, Rahmenvorschauzeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 9 || item == 10) Radiobuttons(d, 9, 10, item);
        if (item == 1 || item == 2) break;
        // Any item but 1 and 2 leads here, typing in a size field included, and has the preview
        // drawn again with the new values.
        Invalitem(d, 12);
    }
    // The values are read while the dialog still exists; the settings take the limited sizes, not
    // the typed ones.
    if (item == 1) {
        p->Editpictureframewidth = Rahmenseite(Integerholen(d, 6));
        p->Editpictureframeheight = Rahmenseite(Integerholen(d, 7));
        p->Editpictureframecropping = Controlstatusholen(d, 10) ? 1 : 0;
    }
    // The dialog goes first, since its item 12 still uses the callback and the preview image;
    // those two are released after it.
    ModalLoeschen(d, position);
    Useritemfreigeben(zeichner);
    pv::browserexport::Bildfreigeben(g_rahmenvorschau);
    return item == 1;
}

}  // namespace

namespace pv::browserexport {

// The caller owns the buffer returned; `bild` is only read. Null means unusable arguments or no
// memory for the buffer, while an image without any size gives a plain black frame.
GWorldPtr Rahmenbild(GWorldPtr bild, SInt32 breite, SInt32 hoehe, bool einpassen) {
    if (!bild || breite < 1 || hoehe < 1) return nullptr;
    GWorldPtr puffer = Neuerpuffer(breite, hoehe, 0, 0, 0);
    if (!puffer) return nullptr;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(bild, &b, &h);
    if (b < 1 || h < 1) return puffer;
    // A Rect holds 16-bit coordinates, so the source sides are capped at 32767.
    Rect quelle{0, 0, SInt16(std::min<SInt32>(h, 32767)), SInt16(std::min<SInt32>(b, 32767))};
    Rect ziel{0, 0, SInt16(hoehe), SInt16(breite)};
    if (einpassen) {
        // The smaller of the two ratios lets both sides fit. For 4000 x 2000 in 800 x 600 they are
        // 0.2 and 0.3, so f is 0.2, the picture becomes 800 x 400 and starts at top 100. The
        // minimum of 1 keeps a very narrow picture from rounding to nothing.
        const double f = std::min(double(breite) / b, double(hoehe) / h);
        const SInt32 zb = std::max<SInt32>(1, SInt32(std::lround(b * f))), zh = std::max<SInt32>(1, SInt32(std::lround(h * f)));
        ziel.left = SInt16((breite - zb) / 2);
        ziel.top = SInt16((hoehe - zh) / 2);
        ziel.right = SInt16(ziel.left + zb);
        ziel.bottom = SInt16(ziel.top + zh);
    } else {
        const double a = double(breite) / hoehe;
        // A picture wider in proportion than the frame loses strips at left and right. For 4000 x
        // 2000 and an 800 x 600 frame, 2 is above 1.333, so 2667 columns are kept, from 666 to
        // 3333.
        if (double(b) / h > a) {
            const SInt32 streifen = SInt32(std::lround(a * h));
            quelle.left = SInt16((b - streifen) / 2);
            quelle.right = SInt16(quelle.left + streifen);
        } else {
            // Otherwise the top and bottom are cut: 2000 x 4000 for the same frame keeps 1500
            // rows, from 1250 to 2750.
            const SInt32 streifen = SInt32(std::lround(b / a));
            quelle.top = SInt16((h - streifen) / 2);
            quelle.bottom = SInt16(quelle.top + streifen);
        }
    }
    Teilzeichnen(bild, quelle, puffer, ziel);
    return puffer;
}

SInt32 Rahmenexport(const std::vector<std::string>& dateien, const std::string& ordner, SInt32 breite, SInt32 hoehe,
                    bool einpassen, Prozentdialogrec* fortschritt) {
    SInt32 geschrieben = 0;
    // A frame's card holding the pictures of an earlier export keeps them:
    // the numbers go on past every name already there (in any case, as a
    // memory card's file system compares them).
    std::set<std::string> vergeben;
    // A folder that cannot be listed leaves the set empty, and the export goes on from number 1.
    if (DIR* d = opendir(ordner.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The cast matters for names with non-ASCII bytes: toupper is undefined for negative
            // values other than EOF.
            for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
            vergeben.insert(n);
        }
        closedir(d);
    }
    SInt32 nummer = 1;
    for (const std::string& datei : dateien) {
        // Asked before each picture, so a stop leaves the files already written in place and no
        // half-done one.
        if (fortschritt) {
            bool stop = false;
            EventRecord keines{};
            Musterkreiseln(fortschritt, stop, true, false, keines);
            if (stop) break;
        }
        Bildrec* bild = Leiseladen(datei);
        // A file that cannot be loaded is passed over without using up a number, so the written
        // names have no gap for it.
        if (!bild) continue;
        if (Auf32bitohnealpha(bild)) {
            if (GWorldPtr puffer = Rahmenbild(bild->Bildgworld, breite, hoehe, einpassen)) {
                // From here the image carries the framed pixels, which is what gets written; the
                // buffer is not disposed of here.
                Pixelersetzen(bild, puffer);
                while (vergeben.count(Nummername("PICS", nummer)) && nummer < 9999) ++nummer;
                // With PICS0001.JPG and PICS0002.JPG present the loop above stops at 3. It also
                // stops at 9999 when that name is taken, which is why the name is checked once
                // more before writing.
                const std::string name = Nummername("PICS", nummer);
                if (!vergeben.count(name) && Jpegschreiben(bild, ordner + "/" + name, 85, false)) {
                    ++geschrieben;
                    // Marking the name as taken is what moves the next picture on; after a failed
                    // write the same number is tried again.
                    vergeben.insert(name);
                }
            }
        }
        Bildfreigeben(bild);
    }
    return geschrieben;
}

}  // namespace pv::browserexport

void Browserpictureframe(Browserrec* browser) {
    pv::browserexport::detail::Laufmerken("Browserpictureframe", 0);
    using namespace pv::browserexport;
    if (!browser) return;
    const std::string ordner = Exportordnerwaehlen(browser, kRahmenprompt);
    // An empty path means no folder to write to, and nothing has been changed yet.
    if (ordner.empty()) return;
    std::vector<std::string> dateien;
    for (const Gewaehlt& g : Auswahl(browser, false)) dateien.push_back(g.pfad);
    // With nothing selected the dialog still opens, without a preview, and the export then writes
    // no file.
    if (!Rahmendialog(dateien.empty() ? std::string() : dateien.front())) return;
    // Needs no null check: Rahmendialog answers false when there are no parameters.
    const Parameterrec* p = G_origingParameterPtr;
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, Str255(), Str255(), 0);
    Musterbalkenzeichnen(fortschritt);
    Rahmenexport(dateien, ordner, p->Editpictureframewidth, p->Editpictureframeheight, p->Editpictureframecropping == 1,
                 fortschritt);
    Infodialogloeschen(fortschritt);
}
