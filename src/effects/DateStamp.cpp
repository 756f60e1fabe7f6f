/*
 * Stamps a photograph's capture date into its pixels and runs the two modal dialogs that edit the
 * stamp's and the grab command's settings. The stamp turns the EXIF text into seconds, the seconds
 * into display text, and draws that text in one corner of the image buffer. The dialogs and the
 * stamp meet only in the preference record: a dialog writes there on OK, and the next stamp reads
 * font, size, corner, margins and kind from it. Undo data is saved after the date has proved
 * readable and before the first pixel changes.
 */
#include "effects/DateStamp.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileNames.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/SmallUtilities.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kStempelundotext = 43;
constexpr SInt16 kGrabdialog = 441, kGrabposslot = 102, kGrabname = 3, kGrabziffern = 4;
constexpr SInt16 kPrefstrGrabname = 35;
constexpr SInt16 kStempeldialog = 442, kStempelposslot = 103, kStempelschrift = 3, kStempelgroesse = 4,
                 kStempelgroessepopup = 5, kStempelecke0 = 9, kStempelecke3 = 12, kStempelx = 15, kStempely = 17,
                 kStempelart0 = 19, kStempelart1 = 20;

// 66 years with 17 leap days are 24107 days, times 86400 seconds.
constexpr SInt64 kStempel1904bis1970 = 2082844800;  // seconds from 1 January 1904 to 1 January 1970

}  // namespace

namespace pv::effects {

// Checks the layout first, then the ranges, and writes `sekunden` only on success, so a caller's
// value survives a refusal. Text after the 19th character is ignored.
bool Exifdatumsekunden(const Str255& text, UInt32& sekunden) {
    const UInt8* z = text.data + 1;
    const SInt32 laenge = text.length();
    if (laenge < 19) return false;
    // Only digit places are tested; offsets 4, 7, 10, 13 and 16 hold the separators and may be any
    // character.
    for (SInt32 i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (z[i] < '0' || z[i] > '9') return false;
    SInt32 position = 0;
    const SInt32 jahr = Zahlausarrayholen(z, laenge, position, 4);
    SInt32 teile[5];
    for (SInt32& t : teile) {
        ++position;  // the separator
        t = Zahlausarrayholen(z, laenge, position, 2);
    }
    const SInt32 monat = teile[0], tag = teile[1];
    // The fields come from digits alone, so only month and day need a lower bound; an all-zero
    // date fails here on its month. Second 60 is let through for leap seconds, and timegm carries
    // it into the next minute.
    if (monat < 1 || monat > 12 || tag < 1 || tag > 31 || teile[2] > 23 || teile[3] > 59 || teile[4] > 60) return false;
    // The date's own fields as a count of seconds, without any time zone:
    // the EXIF date is the local time of the picture, and so is the stamp.
    std::tm feld{};
    // std::tm counts years from 1900 and months from 0, so 2004:03:15 is stored as 104, 2, 15.
    feld.tm_year = jahr - 1900;
    feld.tm_mon = monat - 1;
    feld.tm_mday = tag;
    feld.tm_hour = teile[2];
    feld.tm_min = teile[3];
    feld.tm_sec = teile[4];
    const SInt64 s = SInt64(timegm(&feld)) + kStempel1904bis1970;
    // The 1904 count has to fit 32 unsigned bits: a date in 1903 gives a negative sum, and dates
    // after early February 2040 exceed the upper limit.
    if (s < 0 || s > SInt64(0xFFFFFFFFu)) return false;
    sekunden = UInt32(s);
    return true;
}

Str255 Datumstempeltext(UInt32 sekunden, bool mitzeit) {
    Str255 text;
    Prvdatestring(sekunden, 0, text);
    if (mitzeit) {
        Str255 zeit;
        Prvtimestring(sekunden, true, zeit);
        text = Str255(text.str() + " " + zeit.str());
    }
    return text;
}

}  // namespace pv::effects

// An image without a usable date returns before undo is touched, so it gains no empty history
// entry.
void Insertdatetime(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    Str255 datum;
    if (!pv::services::Getexifdate(bild, datum) || datum.empty()) return;
    UInt32 sekunden = 0;
    if (!pv::effects::Exifdatumsekunden(datum, sekunden)) return;
    Bildretten(bild, kStempelundotext, kUndoinhaltpixel, true);
    const Str255 text = pv::effects::Datumstempeltext(sekunden, p.Editinsertkind == 1);
    const double aufloesung = bild->Aufloesungx > 0 ? bild->Aufloesungx : 72.0;
    // The size is in points and the buffer in pixels: 12 points at 300 dpi become 50 pixels. The
    // upper limit keeps the later cast to short from wrapping.
    const SInt32 groesse = std::clamp<SInt32>(SInt32(std::lround(p.Editinsertsize * aufloesung / 72.0)), 1, 32767);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        GWorldRetten();
        SetGWorld(bild->Bildgworld, nullptr);
        TextFont(short(p.Editinsertfont));
        TextFace(0);
        TextSize(short(groesse));
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&bild->Vordergrundfarbe);
        RGBBackColor(&weiss);
        // Font, face and size must be set before this, because the metrics and the string width
        // are those of the current port.
        FontInfo info{};
        GetFontInfo(&info);
        const SInt32 w = StringWidth(text);
        const SInt32 x0 = std::clamp<SInt32>(p.Editinsertxoffset, 0, 200);
        const SInt32 y0 = std::clamp<SInt32>(p.Editinsertyoffset, 0, 200);
        // Corner codes: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
        const bool rechts = p.Editinsertposition == 2 || p.Editinsertposition == 3;
        const bool unten = p.Editinsertposition == 1 || p.Editinsertposition == 3;
        const SInt32 x = rechts ? bild->Bildbreite - w - x0 : x0;
        // DrawString places the baseline, so the top case adds the ascent and the bottom case
        // leaves room for the descent: height 800, margin 10 and descent 5 give 785.
        const SInt32 y = unten ? bild->Bildhoehe - y0 - info.descent : info.ascent + y0;
        MoveTo(short(std::clamp<SInt32>(x, -32768, 32767)), short(std::clamp<SInt32>(y, -32768, 32767)));
        DrawString(text);
        // These calls act on the current port, so they have to come before the previous port is
        // restored.
        ForeColor(blackColor);
        TextFont(0);
        TextSize(12);
        GWorldRestaurieren();
    }
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    Bildgeaendert(bild, true, true, true, false);
}

// Edits work on the dialog's items alone; the preferences change only after OK, so Cancel needs no
// undoing.
void Datetimeoptions() {
    if (!G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kStempelposslot];
    DialogRef d = Modalzeichnennoshow(kStempeldialog, position);
    if (!d) return;
    Popupschriftundgroessesetzen(d, SInt16(p.Editinsertfont), SInt16(std::clamp<SInt32>(p.Editinsertsize, 6, 1000)),
                                 kStempelschrift, kStempelgroessepopup, kStempelgroesse);
    // The stored corner is the offset from the first radio item: corner 2 selects item 11.
    Radiobuttons(d, kStempelecke0, kStempelecke3, SInt16(kStempelecke0 + std::clamp<SInt32>(p.Editinsertposition, 0, 3)));
    Integersetzen(d, kStempelx, std::clamp<SInt32>(p.Editinsertxoffset, 0, 200));
    Integersetzen(d, kStempely, std::clamp<SInt32>(p.Editinsertyoffset, 0, 200));
    Radiobuttons(d, kStempelart0, kStempelart1, SInt16(kStempelart0 + (p.Editinsertkind == 1 ? 1 : 0)));
    Itemtextselektieren(d, kStempelx);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kStempelgroessepopup) {
            Popupmenuewertsetzen(d, kStempelgroessepopup, kStempelgroesse);
            Groessemenuesetzen(d, kStempelgroessepopup, kStempelgroesse);
        } else if (item == kStempelgroesse) {
            Groessemenuesetzen(d, kStempelgroessepopup, kStempelgroesse);
        } else if (item >= kStempelecke0 && item <= kStempelecke3) {
            Radiobuttons(d, kStempelecke0, kStempelecke3, item);
        } else if (item == kStempelart0 || item == kStempelart1) {
            Radiobuttons(d, kStempelart0, kStempelart1, item);
        }
    } while (item != 1 && item != 2);
    // The items are read back here, while the dialog still exists, and limited again because the
    // fields accept free typing.
    if (item == 1) {
        p.Editinsertfont = Popupzeichensatzholen(d, kStempelschrift);
        p.Editinsertsize = std::clamp<SInt32>(Integerholen(d, kStempelgroesse), 6, 1000);
        for (SInt16 i = kStempelecke0; i <= kStempelecke3; ++i)
            if (Controlstatusholen(d, i)) p.Editinsertposition = i - kStempelecke0;
        p.Editinsertkind = Controlstatusholen(d, kStempelart1) ? 1 : 0;
        p.Editinsertxoffset = std::clamp<SInt32>(Integerholen(d, kStempelx), 0, 200);
        p.Editinsertyoffset = std::clamp<SInt32>(Integerholen(d, kStempely), 0, 200);
    }
    ModalLoeschen(d, position);
}

// The name lives in the preference strings and the digit count in the parameter record; both are
// written only on OK.
void Graboptions() {
    if (!G_origingParameterPtr || !G_dialogposptr || !G_prefstrptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kGrabposslot];
    DialogRef d = Modalzeichnennoshow(kGrabdialog, position);
    if (!d) return;
    ItemTextSetzen(d, kGrabname, G_prefstrptr->str[kPrefstrGrabname]);
    Integersetzen(d, kGrabziffern, p.Grabtodesktopdigits);
    Itemtextselektieren(d, kGrabname);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        Itemtextholen(d, kGrabname, G_prefstrptr->str[kPrefstrGrabname]);
        // The grab command keeps the digits in 1..5.
        p.Grabtodesktopdigits = std::clamp<SInt32>(Integerholen(d, kGrabziffern), 1, 5);
    }
    ModalLoeschen(d, position);
}
