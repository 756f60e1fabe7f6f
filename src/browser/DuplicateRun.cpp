// The duplicate search as the browser runs it: the settings dialog, the
// progress dialogs with their counters and check marks, then the result
// dialog.
#include <string>

#include "browser/BrowserRefresh.h"
#include "browser/DuplicateDialog.h"
#include "browser/DuplicateSearch.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/DialogLifecycle.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kLaufeinstellungen = 480, kLaufidentisch = 477, kLaufaehnlich = 481;
constexpr SInt16 kLaufposition = 150;
constexpr SInt16 kLaufkeine = 214;
// Items of the settings dialog.
constexpr SInt16 kLaufIdentisch = 3, kLaufAehnlich = 4, kLaufToleranz = 5, kLaufLinks = 6, kLaufRechts = 7,
                 kLaufGrau = 8, kLaufSpeicher = 9;
constexpr SInt16 kLaufLinkstext = 986, kLaufRechtstext = 987;
// The similar-image progress: the picture (11) and its histogram (12).
constexpr SInt16 kLaufBild = 11, kLaufHistogramm = 12;
constexpr SInt16 kLaufStop = 14;

// The labels at the ends of the tolerance popup.
void LaufBeschriftung(DialogRef d, DialogItemIndex item) {
    const Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    Str255 text;
    Stringholen(item == kLaufLinks ? kLaufLinkstext : kLaufRechtstext, text);
    TextSize(9);
    // Measured after TextSize(9), because StringWidth goes by the port's current size; the right
    // label then ends exactly at the item's right edge.
    const SInt16 x = item == kLaufLinks ? r.left : SInt16(r.right - StringWidth(text));
    MoveTo(x, SInt16(r.top + 6 + 3));
    DrawString(text);
    // The rest of the dialog draws in the same port, so size and font are set back.
    TextSize(12);
    TextFont(0);
}

// The progress dialog of a search: counters as texts, a red check mark at
// the left of each finished step, Stop (item 14), Escape or Command-period
// cancel.
class Laufanzeige : public Duplikatbeobachter {
public:
    // When no dialog can be made, dialog_ is null, the methods return early and the search runs on
    // without a display. The position is static, so both kinds of search share it.
    explicit Laufanzeige(SInt16 id) : dialog_(ModalZeichnen(id, position_)) {}
    ~Laufanzeige() override {
        if (dialog_) ModalLoeschen(dialog_, position_);
    }
    void Zaehler(SInt16 item, SInt64 wert) override {
        if (!dialog_) return;
        Integersetzen(dialog_, item, SInt32(std::min<SInt64>(wert, 0x7fffffff)));
        Auffrischen();
    }
    void Schrittfertig(SInt16 item) override {
        if (!dialog_) return;
        const Rect r = Itemrechteck(dialog_, item);
        const RGBColor rot{0xFFFF, 0, 0}, schwarz{0, 0, 0};
        RGBForeColor(&rot);
        PenSize(2, 2);
        // For an item at left 40, top 100 the mark runs from (24, 108) down to (27, 112) and up to
        // (34, 103).
        const SInt16 x = SInt16(r.left - 16), y = SInt16(r.top + 8);
        MoveTo(x, y);
        LineTo(SInt16(x + 3), SInt16(y + 4));
        LineTo(SInt16(x + 10), SInt16(y - 5));
        PenSize(1, 1);
        RGBForeColor(&schwarz);
        Auffrischen();
    }
    bool Abgebrochen() override {
        // Once true, the answer stays true, so each level of a nested search can ask again on its
        // way out.
        if (abgebrochen_ || !dialog_) return abgebrochen_;
        const UInt32 jetzt = TickCount();
        // A search may ask for every single file, so the event queue is looked at no more than
        // once in 6 ticks, a tenth of a second. The unsigned difference stays right when the tick
        // count wraps.
        if (jetzt - letzte_ < 6) return false;
        letzte_ = jetzt;
        EventRecord e{};
        // Takes all waiting clicks and key presses off the queue, also those that do not cancel.
        while (GetNextEvent(mDownMask | keyDownMask, &e)) {
            if (e.what == keyDown && Canceltaste(static_cast<unsigned char>(e.message & charCodeMask), e.modifiers))
                abgebrochen_ = true;
            if (e.what == mouseDown) {
                Point p = e.where;
                // The click comes in screen coordinates and GlobalToLocal converts for the current
                // port, so the dialog's port has to be set first.
                SetPortDialogPort(dialog_);
                GlobalToLocal(&p);
                const Rect r = Itemrechteck(dialog_, kLaufStop);
                if (PtInRect(p, &r)) abgebrochen_ = true;
            }
        }
        return abgebrochen_;
    }
    void Fingerabdruckzeigen(const Duplikateintrag& e) override {
        if (!dialog_) return;
        const Rect r = Itemrechteck(dialog_, kLaufHistogramm);
        EraseRect(&r);
        // A fingerprint of any other length is no histogram and leaves the item blank.
        if (e.Inhalt.size() != std::size_t(pv::browser::duplicates::kHistogrammbins)) return;
        for (SInt32 i = 0; i < 512; ++i) {
            // Two rows of 256 bins: bin 300 falls in the lower row at column 44, which in an item
            // 512 wide is 88 from the left. Lines are cut at 99, so a full bin of 255 does not run
            // into the row above.
            const SInt16 boden = i < 256 ? SInt16(r.top + 100) : r.bottom;
            const SInt16 x = SInt16(r.left + (i % 256) * (r.right - r.left) / 256);
            MoveTo(x, boden);
            LineTo(x, SInt16(boden - std::min<SInt32>(e.Inhalt[std::size_t(i)], 99)));
        }
        (void)kLaufBild;
        Auffrischen();
    }
    DialogRef Dialog() const { return dialog_; }

private:
    void Auffrischen() {
        if (dialog_) QDFlushPortBuffer(GetDialogPort(dialog_), nullptr);
    }
    static inline SInt32 position_ = 0;
    DialogRef dialog_;
    bool abgebrochen_ = false;
    UInt32 letzte_ = 0;
};

// Stores the settings only when the dialog is left with item 1. It also answers false without a
// settings record, which is why Browsersearchdouble can use the record unchecked.
bool LaufEinstellungen() {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return false;
    SInt32& position = G_dialogposptr->pos[kLaufposition];
    DialogRef d = ModalZeichnen(kLaufeinstellungen, position);
    if (!d) return false;
    UserItemUPP procs[] = {Useritemsetzen(d, kLaufLinks, LaufBeschriftung), Useritemsetzen(d, kLaufRechts, LaufBeschriftung)};
    Radiobuttons(d, kLaufIdentisch, kLaufAehnlich, p->Browserfindkind == 1 ? kLaufAehnlich : kLaufIdentisch);
    if (ControlRef c = DialogControlHandleHolen(d, kLaufToleranz))
        SetControlValue(c, SInt16(std::clamp<SInt32>(p->Browserduplicatetolerance, 1, GetControlMaximum(c))));
    Controlstatussetzen(d, kLaufGrau, p->Browsercomparegrayscale != 0);
    Controlstatussetzen(d, kLaufSpeicher, p->Browsersearchdoublecanusemorememory != 0);
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item == kLaufIdentisch || item == kLaufAehnlich) Radiobuttons(d, kLaufIdentisch, kLaufAehnlich, item);
        if (item == kLaufGrau || item == kLaufSpeicher) Checkbox(d, item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        p->Browserfindkind = Controlstatusholen(d, kLaufAehnlich) ? 1 : 0;
        if (ControlRef c = DialogControlHandleHolen(d, kLaufToleranz)) p->Browserduplicatetolerance = GetControlValue(c);
        p->Browsercomparegrayscale = Controlstatusintholen(d, kLaufGrau);
        p->Browsersearchdoublecanusemorememory = Controlstatusintholen(d, kLaufSpeicher);
    }
    for (UserItemUPP& u : procs) Useritemfreigeben(u);
    ModalLoeschen(d, position);
    return item == 1;
}

}  // namespace

void Browsersearchdouble(Browserrec* browser) {
    if (!browser || !LaufEinstellungen()) return;
    const Parameterrec* p = G_origingParameterPtr;
    const bool aehnlich = p->Browserfindkind == 1;
    Duplikatliste liste;
    SInt32 gruppen = 0;
    bool abgebrochen = false, speichermangel = false;
    {
        // Lives in a block of its own, so its destructor closes the progress dialog before an
        // alert or the result dialog opens.
        Laufanzeige anzeige(aehnlich ? kLaufaehnlich : kLaufidentisch);
        SInt32 anzahl = 0;
        Kandidatensammeln(browser->Ordnervol, browser->Ordnerid, liste, anzahl, anzeige, abgebrochen);
        if (!abgebrochen) {
            gruppen = aehnlich ? pv::browser::duplicates::Aehnlichesuchen(
                                     liste, p->Browsersearchdoublecanusemorememory != 0,
                                     p->Browsercomparegrayscale != 0, double(std::max<SInt32>(1, p->Browserduplicatetolerance)),
                                     anzeige, abgebrochen, speichermangel)
                               : pv::browser::duplicates::Identischesuchen(liste, anzeige, abgebrochen);
        }
        if (gruppen == 0 && !abgebrochen) {
            // When nothing was found, the progress dialog stays up for 60 ticks, about a second,
            // before the alert; with answers given at once there is no wait.
            const UInt32 bis = TickCount() + 60;
            while (TickCount() < bis && !pv::ui::ModalAnswersAtOnce()) {
                EventRecord e{};
                WaitNextEvent(0, &e, 1, nullptr);
            }
        }
    }
    // Running out of memory sets abgebrochen as well, so this alert has to come before the return.
    if (speichermangel) Systemalrtausfuehren(memFullErr, Str255(), 0);
    if (abgebrochen) return;
    if (gruppen == 0) {
        ALRTOK(kLaufkeine, Str255(), Str255(), 0);
    } else {
        // Only groups compared byte for byte are passed as identical, which is what enables the
        // automatic rules in the dialog.
        Duplikatdialog(browser, gruppen, liste, !aehnlich);
    }
    // Reached with and without duplicates found; a cancelled search has returned before this.
    bool geschlossen = false;
    Refreshbrowser(browser, true, true, geschlossen);
}
