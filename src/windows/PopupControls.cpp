// Popup controls over dialog items, style check boxes and the type sample.
#include "windows/PopupControls.h"

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

namespace {
constexpr SInt16 kBeispieltext = 152;
constexpr int kStilboxen = 5;
}  // namespace

void Popupcontrolindialogeinfuegen(DialogRef dialog, SInt16 item, SInt16 menuid, const Str255& titel,
                                   SInt16 titelbreite, SInt16 startpunkt, ControlRef& control) {
    // Set first, so the caller finds nil after every early return.
    control = nullptr;
    if (!dialog) return;
    // Must come before the measuring below: StringWidth uses the font of the current port.
    SetPortDialogPort(dialog);
    if (titelbreite == -1) titelbreite = SInt16(StringWidth(titel) + 10);
    Rect r{};
    RechteckHolen(dialog, item, &r);
    WindowRef fenster = GetDialogWindow(dialog);
    // A popup control takes the menu id in place of the minimum and the title width in place of
    // the maximum. It is created hidden, so it first appears with its starting item already set.
    ControlRef c = NewControl(fenster, &r, titel, false, 0, menuid, titelbreite, popupMenuProc, SRefCon(intptr_t(titelbreite)));
    if (!c) return;
    SetControlValue(c, startpunkt);
    ShowControl(c);
    ValidWindowRect(fenster, &r);
    control = c;
}

bool Popupcontrolausfuehren(DialogRef dialog, ControlRef control, MenuRef menu, SInt16& punkt) {
    if (!dialog || !control || !menu) return false;
    // A highlighted control is inactive or already being tracked, so the click is ignored.
    if (GetControlHilite(control) != 0) return false;
    SetPortDialogPort(dialog);
    Rect grenzen{};
    GetControlBounds(control, &grenzen);
    // The reference constant holds the title width: a control at left 20 with an 80-pixel title
    // opens its menu at 101. PopUpMenuSelect wants global coordinates, hence the conversion.
    Point ort{SInt16(grenzen.top + 1), SInt16(grenzen.left + SInt32(intptr_t(GetControlReference(control))) + 1)};
    LocalToGlobal(&ort);
    Point maus{};
    // Gives local coordinates of the dialog's port, as FindControl expects.
    GetMouse(&maus);
    ControlRef darunter = nullptr;
    FindControl(maus, GetDialogWindow(dialog), &darunter);
    // A press still held tracks the menu until its release; after a quick
    // click (the button already up) the menu opens and stays open until an
    // item or a place outside it is clicked, as the menus of the menu bar do.
    if (darunter != control) return false;
    HiliteControl(control, 1);
    Prvcheckmenu(menu, punkt, true);
    const long ergebnis = PopUpMenuSelect(menu, ort.v, ort.h, punkt);
    // The low word is the item number, 0 when nothing was chosen; the high word is the menu id.
    const SInt16 gewaehlt = SInt16(ergebnis & 0xFFFF);
    // The mark comes off while `punkt` still names the item that received it.
    Prvcheckmenu(menu, punkt, false);
    HiliteControl(control, 0);
    if (gewaehlt == 0 || gewaehlt == punkt) return false;
    punkt = gewaehlt;
    SetControlValue(control, gewaehlt);
    return true;
}

void Stilsetzen(DialogRef dialog, SInt16 erstesitem, UInt8 stil) {
    // Bit k belongs to item `erstesitem` + k: style 5 (binary 101) checks the first and third
    // boxes, bold and underline.
    for (int k = 0; k < kStilboxen; ++k) Controlstatussetzen(dialog, SInt16(erstesitem + k), (stil >> k) & 1);
}

void Stilholen(DialogRef dialog, SInt16 erstesitem, UInt8& stil) {
    stil = 0;
    for (int k = 0; k < kStilboxen; ++k)
        if (Controlstatusholen(dialog, SInt16(erstesitem + k))) stil = UInt8(stil | (1 << k));
}

void Usersosiehtesauszeichnen(DialogRef dialog, SInt16 beispielitem, SInt16 fontpopupitem, SInt16 groesseitem,
                              SInt16 erstesstilitem) {
    if (!dialog) return;
    SetPortDialogPort(dialog);
    Rect r{};
    RechteckHolen(dialog, beispielitem, &r);
    FrameRect(&r);
    // Keeps the frame just drawn out of the erasing and clipping that follow.
    InsetRect(&r, 1, 1);
    EraseRect(&r);
    RgnHandle alt = NewRgn();
    GetClip(alt);
    ClipRect(&r);
    FontInfo fi{};
    GetFontInfo(&fi);
    UInt8 stil = 0;
    Stilholen(dialog, erstesstilitem, stil);
    TextFont(Popupzeichensatzholen(dialog, fontpopupitem));
    TextSize(SInt16(Integerholen(dialog, groesseitem)));
    TextFace(Style(stil));
    MoveTo(SInt16(r.left + 2), SInt16(r.top + (r.bottom - r.top + fi.ascent) / 2));
    Str255 beispiel;
    Stringholen(kBeispieltext, beispiel);
    DrawString(beispiel);
    // The port's earlier clip returns, so later drawing in the dialog is not confined to the
    // sample.
    SetClip(alt);
    DisposeRgn(alt);
    TextFont(0);
    TextSize(12);
    TextFace(0);
}
