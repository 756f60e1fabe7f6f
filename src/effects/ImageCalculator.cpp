/*
 * Combines two open images pixel by pixel into a new one. Imagecalculator lets the user pick the
 * images, the operation, a factor, an offset and a name, and stores all but the image choice in
 * the settings. Doimagecalculator brings both images to the size of the first and to a common
 * depth in temporary buffers, has PrvImageCalculate fill a third buffer, and returns the new image
 * around it. The source images are only read, so the same one may serve as both operands.
 */
#include "effects/ImageCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPixelLoops.h"
#include "effects/DerivedImage.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "formats/core/Pixmaputil.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kRechnerdialog = 446, kRechnerposition = 111;
constexpr SInt16 kErstespopup = 3, kZweitespopup = 4, kArtpopup = 5, kFaktorfeld = 8, kOffsetfeld = 9, kNamefeld = 11;

void Rechnergraupalette(RGBColor* palette) {
    // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 1 becomes 0x0101
    // and 255 becomes 0xFFFF.
    for (int i = 0; i < 256; ++i) palette[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
}

// Whether every palette entry of the image's depth is a grey.
bool Grauesbild(const Bildrec* b) {
    // Deeper images have no palette to test and count as coloured, even when their pixels happen
    // to be grey.
    if (b->Bildtiefe > 8) return false;
    for (SInt32 i = 0; i < (1 << b->Bildtiefe); ++i) {
        const RGBColor& c = b->Bildpalette[i];
        if (c.red != c.green || c.green != c.blue) return false;
    }
    return true;
}

// The pixels of an image as an operand: at the result's depth (8-bit grey
// values, or 32-bit pixels with their byte 0) and scaled to w x h by taking
// the nearest pixel, into the locked buffer `ziel`.
void Operandfuellen(const Bildrec* b, GWorldPtr ziel, SInt32 tiefe, SInt32 w, SInt32 h) {
    GWorldPtr q = b->Bildgworld;
    SInt32 qw = 0, qh = 0;
    PrvGetGWorldSize(q, &qw, &qh);
    // The pixel buffer can differ in size from the image, so the smaller of both bounds the reads.
    qw = std::min(qw, b->Bildbreite);
    qh = std::min(qh, b->Bildhoehe);
    if (qw <= 0 || qh <= 0) return;
    const SInt32 qt = PrvGetPixelDepth(q);
    pv::bridges::GWorldLock lq(q);
    std::vector<SInt32> spalte(static_cast<std::size_t>(w));
    // The source columns are worked out once for all rows. Reducing a width of 100 to 50 maps x =
    // 5 to column 10; enlarging it to 200 maps x = 5 to column 2. The result stays below qw
    // because x is below w.
    for (SInt32 x = 0; x < w; ++x) spalte[std::size_t(x)] = SInt32(SInt64(x) * qw / w);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = Zeilenanfang(q, SInt32(SInt64(y) * qh / h));
        UInt8* d = Zeilenanfang(ziel, y);
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 sx = spalte[std::size_t(x)];
            UInt8 px[4]{};
            if (qt == 32) {
                std::memcpy(px, z + 4 * sx, 4);
            } else if (qt == 16) {
                // A 16-bit pixel is stored high byte first with five bits per colour. Repeating
                // the top bits in the low ones stretches the range fully: 31 becomes 255 and 16
                // becomes 132.
                const UInt32 v = (UInt32(z[2 * sx]) << 8) | z[2 * sx + 1];
                auto acht = [](UInt32 f) { return UInt8((f << 3) | (f >> 2)); };
                px[1] = acht((v >> 10) & 31), px[2] = acht((v >> 5) & 31), px[3] = acht(v & 31);
            } else if (qt >= 1 && qt <= 8) {
                // Palette indexes are packed from the high bits down. At 4 bits, column 3 starts
                // at bit 12, which is byte 1 with a shift of 8 - 4 - 4 = 0, so the low half of
                // that byte is taken. Byte 0 of the result stays 0 for palette images.
                const SInt32 bit = sx * qt;
                const UInt32 i = (z[bit >> 3] >> (8 - qt - (bit & 7))) & ((1u << qt) - 1);
                const RGBColor& c = b->Bildpalette[i];
                px[1] = UInt8(c.red >> 8), px[2] = UInt8(c.green >> 8), px[3] = UInt8(c.blue >> 8);
            }
            if (tiefe == 32) std::memcpy(d + 4 * x, px, 4);
            else d[x] = px[1];  // grey images: red, green and blue are equal
        }
    }
}

// The image windows in the order of the window list.
std::vector<Bildrec*> Bildfensterliste() {
    std::vector<Bildrec*> liste;
    for (WindowRef w = FrontNonFloatingWindow(); w; w = GetNextWindow(w)) {
        Bildrec* b = nullptr;
        // A window counts only if it is the image's own window and the image has pixels.
        if (Bildfenstersuchen(b, w) && b && b->Bildfenster == w && b->Bildgworld) liste.push_back(b);
    }
    return liste;
}

// Item n of the popup stands for entry n - 1 of the list. The names are not compared, so images
// with equal names keep separate items.
void Namenspopupfuellen(DialogRef d, SInt16 item, const std::vector<Bildrec*>& liste, SInt16 wahl) {
    MenuRef menu = Popupmenuhandleholen(d, item);
    if (!menu) return;
    if (CountMenuItems(menu) > 0) DeleteMenuItems(menu, 1, CountMenuItems(menu));
    for (Bildrec* b : liste) {
        // Appended as text: characters of the name have no menu meaning.
        AppendMenuItemText(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), b->Dateispec.name);
    }
    // The maximum has to fit the new number of items before a value is set.
    if (ControlRef c = DialogControlHandleHolen(d, item)) SetControlMaximum(c, SInt16(liste.size()));
    // With a single open image the second popup falls back to item 1, and both operands are the
    // same image.
    Popcontrolwertsetzen(d, item, std::min<SInt16>(wahl, SInt16(liste.size())));
}

}  // namespace

SInt32 Rechnertausendstel(double wert) {
    // A factor of 1.5 becomes 1500. Values beyond the 32-bit range are limited before the
    // conversion, which would be undefined for them.
    const double t = std::round(wert * 1000.0);
    return SInt32(std::clamp(t, -2147483647.0, 2147483647.0));
}

Bildrec* Doimagecalculator(Bildrec* erstes, Bildrec* zweites, SInt32 modus, double faktor, double offset,
                           const Str255& name) {
    if (!erstes || !zweites || !erstes->Bildgworld || !zweites->Bildgworld) return nullptr;
    const SInt32 w = erstes->Bildbreite, h = erstes->Bildhoehe;
    // 8-bit grey is used only if both images are grey; one coloured operand makes the calculation
    // 32 bits deep.
    const SInt16 tiefe = Grauesbild(erstes) && Grauesbild(zweites) ? 8 : 32;
    RGBColor grau[256];
    Rechnergraupalette(grau);
    GWorldPtr puffer[3]{};
    CTabHandle tabelle[3]{};
    SInt32 status = noErr;
    // Buffers 0 and 1 hold the operands, buffer 2 the result. The loop stops at the first failure.
    for (int i = 0; i < 3 && status == noErr; ++i) status = Prvnewgworldandctab(&puffer[i], w, h, tiefe, grau, &tabelle[i]);
    Bildrec* neu = nullptr;
    if (status == noErr) {
        // On success buffer 2 and its colour table belong to the new image, which is why the
        // cleanup at the end covers only the first two.
        neu = Abgeleitetesbild(erstes, puffer[2], tabelle[2], tiefe, w, h);
        if (!neu) status = memFullErr;
    }
    if (status != noErr) {
        for (int i = 0; i < 3; ++i) {
            PrvDisposeGWorld(&puffer[i]);
            PrvDisposeCTab(&tabelle[i]);
        }
        Systemalrtausfuehren(SInt16(status), Str255(), 0);
        return nullptr;
    }
    Mausformsetzen(kMausformUhr);
    {
        // The locks end with this block, before the operand buffers are disposed of.
        pv::bridges::GWorldLock la(puffer[0]), lb(puffer[1]), lr(puffer[2]);
        Operandfuellen(erstes, puffer[0], tiefe, w, h);
        Operandfuellen(zweites, puffer[1], tiefe, w, h);
        PrvImageCalculate(puffer[0], puffer[1], puffer[2], modus, Rechnertausendstel(faktor), Rechnertausendstel(offset));
    }
    for (int i = 0; i < 2; ++i) {
        PrvDisposeGWorld(&puffer[i]);
        PrvDisposeCTab(&tabelle[i]);
    }
    // The grey palette matches the table the buffers were created with.
    std::memcpy(neu->Bildpalette, grau, sizeof grau);
    Str63 kurz;
    kurz = name;
    neu->Dateispec.name = kurz;
    Mausformsetzen(kMausformPfeil);
    return neu;
}

void Imagecalculator() {
    if (!G_origingParameterPtr || !G_dialogposptr || !G_prefstrptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const std::vector<Bildrec*> liste = Bildfensterliste();
    if (liste.empty()) return;
    SInt32& position = G_dialogposptr->pos[kRechnerposition];
    DialogRef d = ModalZeichnen(kRechnerdialog, position);
    if (!d) return;
    Str255& rechnername = G_prefstrptr->str[kPrefstrRechnername];
    Setzeitemtextausextended(d, kFaktorfeld, p.Editmathmultiply, 3, false);
    Setzeitemtextausextended(d, kOffsetfeld, p.Editmathadd, 3, false);
    if (!rechnername.empty()) ItemTextSetzen(d, kNamefeld, rechnername);
    Itemtextselektieren(d, kFaktorfeld);
    // The stored mode is limited to the known operations, here and again when it is read back.
    Popcontrolwertsetzen(d, kArtpopup, SInt16(std::clamp<SInt32>(p.Editmathmode, kPrvCalcAdd, kPrvCalcSecond)));
    Namenspopupfuellen(d, kErstespopup, liste, 1);
    Namenspopupfuellen(d, kZweitespopup, liste, 2);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
    } while (item != 1 && item != 2);
    SInt16 erstes = 1, zweites = 1;
    if (item == 1) {
        p.Editmathmultiply = Holeitemtextalsextended(d, kFaktorfeld);
        p.Editmathadd = Holeitemtextalsextended(d, kOffsetfeld);
        // rechnername refers to the stored string, so the typed name goes straight into the
        // settings.
        Itemtextholen(d, kNamefeld, rechnername);
        p.Editmathmode = std::clamp<SInt32>(Popupcontrolwertholen(d, kArtpopup), kPrvCalcAdd, kPrvCalcSecond);
        erstes = Popupcontrolwertholen(d, kErstespopup);
        zweites = Popupcontrolwertholen(d, kZweitespopup);
    }
    ModalLoeschen(d, position);
    if (item != 1) return;
    // The windows may have changed while the dialog was open.
    const std::vector<Bildrec*> jetzt = Bildfensterliste();
    // The popup numbers are applied to the fresh list. A number outside it gives null, and the
    // command ends without a result.
    auto nehmen = [&](SInt16 n) -> Bildrec* {
        return n >= 1 && std::size_t(n) <= jetzt.size() ? jetzt[std::size_t(n - 1)] : nullptr;
    };
    Bildrec* a = nehmen(erstes);
    Bildrec* b = nehmen(zweites);
    if (!a || !b) return;
    Bildrec* neu = Doimagecalculator(a, b, p.Editmathmode, p.Editmathmultiply, p.Editmathadd, rechnername);
    Abgeleitetesbildoeffnen(neu);
}
