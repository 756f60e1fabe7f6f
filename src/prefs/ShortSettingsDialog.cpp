/*
 * Runs a modal dialog over a subset of the preferences and stores nothing until it is left by an
 * item other than 2. Fill loads the controls from the global preference record, the save settings
 * and the slideshow settings; the loop only changes controls, and Apply writes them back to the
 * same three places. When one of the two reduced sets was switched, Apply also has
 * ApplyStandardFormats or ApplyBasicContextEntries rewrite the single switches. The user's own
 * formats survive in module state between switching on and off, so those calls belong to a real
 * change only.
 */
#include "prefs/ShortSettingsDialog.h"

#include <algorithm>
#include <cmath>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"

namespace pv::prefs {
namespace {

constexpr SInt16 kShortDialog = 4034;
constexpr SInt16 kShortSlot = 199;
constexpr SInt32 kShowTransition = 88;
constexpr SInt32 kShowAdvance = 128;
constexpr SInt32 kShowTime = 140;
constexpr SInt16 kOpenFull = 27;
// Their own state: the checkboxes toggled by a hit.
constexpr SInt16 kToggles[] = {6, 7, 8, 10, 11, 12, 17, 18, 19, 20, 21};

// The user's own set of offered formats, kept while the standard set is shown.
SInt32 g_ownFormats[kSaveformatCount + 1] = {};
// Starts false in each run, so switching the standard set off without having switched it on in the
// same run offers every format.
bool g_ownFormatsKept = false;

SInt32 ShortSettingsDialogShowWord(SInt32 offset) { return Slideshowsettingswert(offset); }
void ShortSettingsDialogSetShowWord(SInt32 offset, SInt32 value) { Slideshowsettingswertsetzen(*G_slideshowsettingsptr, offset, value); }

void Fill(DialogRef d, const Parameterrec& p) {
    // The popup counts from 1 and the field from 0: kind 0 shows entry 1, and Apply subtracts the
    // 1 again.
    Popcontrolwertsetzen(d, 5, SInt16(p.Opendisplaykind + 1));
    Controlstatussetzen(d, 6, p.Showtoolboxwindow != 0);
    Controlstatussetzen(d, 7, p.Displayshowfooter != 0);
    Controlstatussetzen(d, 8, p.Digitalcameracheckonlaunch != 0);
    Popcontrolwertsetzen(d, 9, p.Metricnumbers != 0 ? 1 : 2);
    Controlstatussetzen(d, 10, p.Browsernumbersorting != 0);
    Controlstatussetzen(d, 11, Speicherwort(*G_saveprefsptr, kSaveExtrasSwitch) != 0);
    // Transition value 1 is the unticked state; every other value shows as ticked.
    Controlstatussetzen(d, 12, ShortSettingsDialogShowWord(kShowTransition) != 1);
    // The time is stored in tenths of a second: 50 appears as 5.0.
    Setzeitemtextausextended(d, 13, ShortSettingsDialogShowWord(kShowTime) / 10.0, 1, false);
    Radiobuttons(d, 15, 16, ShortSettingsDialogShowWord(kShowAdvance) != 0 ? 16 : 15);
    Controlstatussetzen(d, 17, p.Displaybasicctx != 0);
    Controlstatussetzen(d, 18, p.Displaystandardformats != 0);
    Controlflagsetzen(d, 18, !BrowserOrBatchWindowOpen());
    Controlstatussetzen(d, 19, p.Browserthumbautopreview != 0);
    Controlstatussetzen(d, 20, p.Browserthumbenlarge != 0);
    Controlstatussetzen(d, 21, p.Savesuggestlastformat != 0);
}

void ControlsToDefaults(DialogRef d) {
    Popcontrolwertsetzen(d, 5, 1);
    for (SInt16 item : {6, 7, 10, 11, 12, 17, 19, 21}) Controlstatussetzen(d, item, true);
    // Item 18 stays as it is while Fill has disabled it, which happens when a browser or batch
    // window is open.
    if (Controlflagholen(d, 18)) Controlstatussetzen(d, 18, true);
    Popcontrolwertsetzen(d, 9, 1);
    Controlstatussetzen(d, 8, true);
    Controlstatussetzen(d, 20, false);
    Radiobuttons(d, 15, 16, 16);
    Setzeitemtextausextended(d, 13, 5.0, 1, false);
    Itemtextselektieren(d, 13);
}

SInt32 ShortSettingsDialogOn(DialogRef d, SInt16 item) { return Controlstatusholen(d, item) ? 1 : 0; }

void Apply(DialogRef d) {
    Parameterrec& p = *G_origingParameterPtr;
    // Both old values must be read before the fields are overwritten; the comparisons at the end
    // depend on them.
    const SInt32 standardBefore = p.Displaystandardformats;
    const SInt32 basicBefore = p.Displaybasicctx;
    p.Opendisplaykind = SInt16(Popupcontrolwertholen(d, 5) - 1);
    p.Showtoolboxwindow = UInt8(ShortSettingsDialogOn(d, 6));
    p.Displayshowfooter = ShortSettingsDialogOn(d, 7);
    p.Metricnumbers = Popupcontrolwertholen(d, 9) == 1 ? 1 : 0;
    Speicherwortsetzen(*G_saveprefsptr, kSaveExtrasSwitch, ShortSettingsDialogOn(d, 11));
    p.Savesuggestlastformat = SInt16(ShortSettingsDialogOn(d, 21));
    p.Displaystandardformats = ShortSettingsDialogOn(d, 18);
    // A ticked box keeps a transition already chosen: 7 stays 7, and only 1 becomes 2. Unticking
    // stores 1, so the earlier choice is lost.
    if (!ShortSettingsDialogOn(d, 12)) ShortSettingsDialogSetShowWord(kShowTransition, 1);
    else if (ShortSettingsDialogShowWord(kShowTransition) == 1) ShortSettingsDialogSetShowWord(kShowTransition, 2);
    ShortSettingsDialogSetShowWord(kShowAdvance, ShortSettingsDialogOn(d, 16));
    const double seconds = Holeitemtextalsextended(d, 13);
    // Rounds to whole tenths, so 2.54 seconds gives 25; a negative entry becomes 0.
    ShortSettingsDialogSetShowWord(kShowTime, SInt32(std::clamp(std::lround(seconds * 10), 0L, 2147483647L)));
    p.Displaybasicctx = ShortSettingsDialogOn(d, 17);
    p.Browserthumbautopreview = ShortSettingsDialogOn(d, 19);
    p.Browserthumbenlarge = ShortSettingsDialogOn(d, 20);
    p.Browsernumbersorting = ShortSettingsDialogOn(d, 10);
    p.Digitalcameracheckonlaunch = ShortSettingsDialogOn(d, 8);
    // Called on a change only: a second call with true would copy the standard set over the user's
    // kept formats.
    if (p.Displaystandardformats != standardBefore) ApplyStandardFormats(p.Displaystandardformats != 0);
    // Without the comparison, each OK would reset context entries that were switched one by one.
    if (p.Displaybasicctx != basicBefore) ApplyBasicContextEntries(p, p.Displaybasicctx != 0);
}

}  // namespace

void ApplyStandardFormats(bool on) {
    if (on) {
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), g_ownFormats);
        g_ownFormatsKept = true;
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) G_savefilteraktivarr[n] = 0;
        for (SInt16 code : kStandardFormats) G_savefilteraktivarr[code] = 1;
        return;
    }
    // The user's own set comes back; without one every format is offered.
    if (g_ownFormatsKept) {
        std::copy(std::begin(g_ownFormats), std::end(g_ownFormats), G_savefilteraktivarr);
        g_ownFormatsKept = false;
        // A kept set with no format on would leave nothing to offer, so it falls through to
        // switching all on.
        bool any = false;
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) any = any || G_savefilteraktivarr[n] != 0;
        if (any) return;
    }
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) G_savefilteraktivarr[n] = 1;
}

void ApplyBasicContextEntries(Parameterrec& p, bool on) {
    // Unlike the formats, the previous entries are not kept: switching off sets all to 1, whatever
    // they were before.
    std::fill(std::begin(p.Browsercontextarray), std::end(p.Browsercontextarray), on ? 0 : 1);
    if (on)
        for (SInt16 n : kBasicContextEntries) p.Browsercontextarray[n] = 1;
}

}  // namespace pv::prefs

using namespace pv::prefs;

void Standardeinstellungen() {
    DialogRef d = ModalZeichnen(kShortDialog, G_dialogposptr->pos[kShortSlot]);
    if (!d) return;
    Fill(d, *G_origingParameterPtr);
    Itemtextselektieren(d, 13);
    HideDialogItem(d, 4);
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 1 || item == 2 || item == kOpenFull) break;
        if (std::find(std::begin(kToggles), std::end(kToggles), item) != std::end(kToggles)) Checkbox(d, item);
        else if (item == 15 || item == 16) Radiobuttons(d, 15, 16, item);
        else if (item == 3) ControlsToDefaults(d);
    }
    // Apply reads the controls, so it has to run before ModalLoeschen; the full dialog opens only
    // after the values are stored and this dialog is gone.
    if (item != 2) Apply(d);
    ModalLoeschen(d, G_dialogposptr->pos[kShortSlot]);
    if (item == kOpenFull) Voreinstellungen(-1, 0);
}
