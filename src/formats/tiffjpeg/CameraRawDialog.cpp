// The camera raw options dialog: the settings of the raw preference page
// beside a preview decoded at half size with the fastest interpolation.
// Every change goes into the preferences at once (so it serves later files
// and batch runs too, even after Cancel), and into the settings the final
// decode of this file uses.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/CameraRaw.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/PageDefaults.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

using pv::cameraraw::Rawbild;
using pv::cameraraw::Rawoptionen;

// Item numbers of the dialog kRawdialogid; they have to agree with that dialog's item list, since
// controls and text fields are reached through them.
enum : SInt16 {
    kOk = 1, kAbbrechen = 2, kWerkzeug = 3, kHelligkeit = 7, kRotskala = 8, kVorschau = 9, kBlauskala = 11,
    kBreite = 12, kHoehe = 15, kExifbreite = 16, kQualitaet = 17, kAutoweiss = 18, kExifhoehe = 19,
    kExifskalieren = 20, kKameraweiss = 21, kHalb = 22, kNichtzeigen = 25, kVierfarben = 26, kStandard = 27,
    kClip = 28, kKamerargb = 29, kSchwarz = 30, kSchwarzwert = 31
};
// Also the pseudo-item of a typed change.
constexpr SInt16 kAktualisieren = kBreite;
constexpr SInt16 kStrvorschau = 995;  // shown while the preview is decoded
// A tick is a sixtieth of a second, so a typed value counts about one second after the last key.
constexpr UInt32 kTippruhe = 60;      // ticks after the last key before a typed value counts
constexpr SInt16 kRawseite = 49;      // the raw page of the preferences

// The settings as the dialog shows them: the raw fields of the preference
// record, copied to the main record after every change.
struct Zustand {
    // A copy of the settings, not a reference: the dialog edits this record and Merken carries the
    // raw fields over.
    Parameterrec rec;
};
// The event filter has no parameter for the dialog's state, so it finds the settings here. The
// pointer refers to a local of Rawdialogausfuehren and is null while no such dialog runs on the
// thread.
thread_local Zustand* g_zustand = nullptr;

// Converts to 16.16 fixed point: 1.25 becomes 81920. A value that is not finite becomes 0, and the
// clamp to ±32767 keeps the product within 32 bits, so a huge typed number cannot wrap round.
Fixed Alsfixed(double v) {
    if (!std::isfinite(v)) v = 0;
    return Fixed(std::lround(std::clamp(v, -32767.0, 32767.0) * 65536.0));
}

// Copies field by field so that the other settings of the target record stay as they are. A raw
// setting added to the dialog needs a line here too, or it is lost when the dialog closes.
void Rawfelderuebertragen(const Parameterrec& von, Parameterrec& nach) {
    nach.Openphotorawbrightness = von.Openphotorawbrightness;
    nach.Openphotorawredscale = von.Openphotorawredscale;
    nach.Openphotorawbluescale = von.Openphotorawbluescale;
    nach.Openphotorawusefastinterpolation = von.Openphotorawusefastinterpolation;
    nach.Openphotorawautowhite = von.Openphotorawautowhite;
    nach.Openphotorawrescaletoexif = von.Openphotorawrescaletoexif;
    nach.Openphotorawapplycamerawhite = von.Openphotorawapplycamerawhite;
    nach.Openphotorawhalfresolution = von.Openphotorawhalfresolution;
    nach.Openphotorawdontshowdialog = von.Openphotorawdontshowdialog;
    nach.Openphotorawrawasfourcolors = von.Openphotorawrawasfourcolors;
    nach.Openphotorawclipcolors = von.Openphotorawclipcolors;
    nach.Openphotorawusecamerargb = von.Openphotorawusecamerargb;
    nach.Openphotorawcustomblack = von.Openphotorawcustomblack;
    nach.Openphotorawcustomblackvalue = von.Openphotorawcustomblackvalue;
    nach.Openphotorawusetoolbox = von.Openphotorawusetoolbox;
}

// Without a main record nothing is stored; the dialog then still works on its own copy.
void Merken(const Parameterrec& rec) {
    if (G_origingParameterPtr) Rawfelderuebertragen(rec, *G_origingParameterPtr);
}

void Zahlsetzen(DialogRef d, SInt16 item, Fixed wert) { Setzeitemtextausextended(d, item, wert / 65536.0, 2, false); }

// Puts the settings into the controls. With `schwarz` false the black level's checkbox and field
// are left alone, which the defaults button uses to keep the user's black level.
void Fuellen(DialogRef d, const Parameterrec& p, bool schwarz) {
    // Menu items count from 1 and the setting from 0, so 3 (AHD) selects item 4. A stored value
    // out of range is pulled to the nearest valid choice.
    SetControlValue(DialogControlHandleHolen(d, kQualitaet),
                    SInt16(std::clamp<SInt32>(p.Openphotorawusefastinterpolation, 0, 3) + 1));
    Controlstatussetzen(d, kHalb, p.Openphotorawhalfresolution != 0);
    Controlstatussetzen(d, kAutoweiss, p.Openphotorawautowhite != 0);
    Controlstatussetzen(d, kKameraweiss, p.Openphotorawapplycamerawhite != 0);
    Controlstatussetzen(d, kExifskalieren, p.Openphotorawrescaletoexif != 0);
    Controlstatussetzen(d, kNichtzeigen, p.Openphotorawdontshowdialog != 0);
    Controlstatussetzen(d, kVierfarben, p.Openphotorawrawasfourcolors != 0);
    Zahlsetzen(d, kHelligkeit, p.Openphotorawbrightness);
    Zahlsetzen(d, kRotskala, p.Openphotorawredscale);
    Zahlsetzen(d, kBlauskala, p.Openphotorawbluescale);
    // The brightness is the field a person types into first.
    Itemtextselektieren(d, kHelligkeit);
    Controlstatussetzen(d, kClip, p.Openphotorawclipcolors != 0);
    Controlstatussetzen(d, kKamerargb, p.Openphotorawusecamerargb != 0);
    if (schwarz) {
        Controlstatussetzen(d, kSchwarz, p.Openphotorawcustomblack != 0);
        Integersetzen(d, kSchwarzwert, std::clamp<SInt32>(p.Openphotorawcustomblackvalue, 0, 255));
    }
}

// The typed values differ from the settings.
bool Getipptgeaendert(DialogRef d, const Parameterrec& p) {
    // The text goes through the same conversions as in Getippttuebernehmen, so both sides compare
    // as equal once the values have been taken over. If the two functions differed, the filter
    // would report a change again and again and the preview would be decoded without end.
    return Alsfixed(Holeitemtextalsextended(d, kHelligkeit)) != p.Openphotorawbrightness ||
           Alsfixed(Holeitemtextalsextended(d, kRotskala)) != p.Openphotorawredscale ||
           Alsfixed(Holeitemtextalsextended(d, kBlauskala)) != p.Openphotorawbluescale ||
           Integerholen(d, kSchwarzwert) != p.Openphotorawcustomblackvalue;
}

// Takes the four typed fields together; the checkboxes and the quality menu are stored when they
// are clicked.
void Getippttuebernehmen(DialogRef d, Parameterrec& p) {
    p.Openphotorawbrightness = Alsfixed(Holeitemtextalsextended(d, kHelligkeit));
    p.Openphotorawredscale = Alsfixed(Holeitemtextalsextended(d, kRotskala));
    p.Openphotorawbluescale = Alsfixed(Holeitemtextalsextended(d, kBlauskala));
    p.Openphotorawcustomblackvalue = Integerholen(d, kSchwarzwert);
}

// Ends the wait with the pseudo-item kAktualisieren once typing has paused and a field differs
// from the settings. The window's reference value holds the tick of the last key, so each key
// press restarts the pause and a half-typed number does not start a decode.
Boolean Rawdialogfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    WindowRef w = GetDialogWindow(d);
    if (event && event->what == keyDown) SetWRefCon(w, reinterpret_cast<SRefCon>(std::uintptr_t(TickCount())));
    // The tick of the last key press; a sum that turns negative counts as
    // long ago.
    const UInt32 summe = UInt32(reinterpret_cast<std::uintptr_t>(GetWRefCon(w))) + kTippruhe;
    // A key at tick 1000 gives the sum 1060: at tick 1060 the pause still runs, at 1061 it is
    // over.
    const bool geruht = SInt32(summe) < 0 || summe < TickCount();
    if (g_zustand && geruht && Getipptgeaendert(d, g_zustand->rec)) {
        *item = kAktualisieren;
        return true;
    }
    // Everything else goes to the common dialog filter, also the key press whose tick was just
    // noted.
    return Rahmenfilter(d, event, item);
}

// Decodes and draws the preview; 0 or the failure's status.
OSErr Vorschauzeigen(DialogRef d, const Rect& rahmen, const UInt8* daten, std::size_t laenge,
                     const Parameterrec& p, bool& erstesmal) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    TextFont(0);
    Str255 text;
    Stringholen(kStrvorschau, text);
    ForeColor(redColor);
    TextSize(18);
    const SInt16 hoehe = SInt16(rahmen.bottom - rahmen.top);
    MoveTo(SInt16(rahmen.left + (rahmen.right - rahmen.left - StringWidth(text)) / 2),
           SInt16(rahmen.top + hoehe / 2 - 18));
    DrawString(text);
    TextSize(12);
    ForeColor(blackColor);
    // The decode below blocks, so the waiting text has to reach the screen first.
    QDFlushPortBuffer(GetDialogPort(d), nullptr);

    Rawoptionen o = pv::cameraraw::Optionenaus(p);
    // These two override the user's choice for the preview alone; `o` is a local copy and the
    // settings in `p` keep their values.
    o.qualitaet = 0;
    o.halb = true;
    Rawbild bild;
    OSErr err = pv::cameraraw::Rawdekodieren(daten, laenge, o, bild);
    // A decode that reports success but gives an image without width counts as a failure, which
    // makes the caller close the dialog.
    if (err == noErr && bild.breite == 0) err = -43;
    // Removes the waiting text, also after a failed decode.
    EraseRect(&rahmen);
    if (bild.gworld) {
        // The window stays hidden until the first preview exists, so a file that cannot be decoded
        // does not flash up a dialog. Once shown, its items are drawn anew and the port is set
        // again for the drawing that follows.
        if (erstesmal) {
            ShowWindow(GetDialogWindow(d));
            DrawDialog(d);
            QDFlushPortBuffer(GetDialogPort(d), nullptr);
            SetPortDialogPort(d);
            erstesmal = false;
        }
        // The preview is decoded at half size, so doubling gives the full size: a preview 2000
        // pixels wide shows 4000. An odd full size can differ slightly.
        Integersetzen(d, kBreite, bild.breite * 2);
        Integersetzen(d, kHoehe, bild.hoehe * 2);
        const Rect quelle{0, 0, SInt16(bild.hoehe), SInt16(bild.breite)};
        Rect ziel = quelle;
        AinBZentrierenMitScale(ziel, rahmen);
        {
            // The lock has to span the copy, as CopyBits reads the buffer's pixels directly; the
            // block releases it before the buffer is disposed.
            pv::bridges::GWorldLock sperre(bild.gworld);
            CopyBits(GetPortBitMapForCopyBits(bild.gworld), GetPortBitMapForCopyBits(GetDialogPort(d)), &quelle,
                     &ziel, ditherCopy, nullptr);
        }
        QDFlushPortBuffer(GetDialogPort(d), nullptr);
        // The observer gets the buffer while it still exists; it must not keep it beyond the call.
        if (auto* b = pv::cameraraw::detail::AktuellerVorschaubeobachter()) b->Vorschau(d, bild, o);
        bild.Freigeben();
    }
    // Reached on success and failure alike, so the caller's port always comes back.
    SetPort(alt);
    return err;
}

// The EXIF pixel size of the raw file, or "-".
void Exifgroessezeigen(DialogRef d, Bildrec* bild) {
    ItemTextSetzen(d, kExifbreite, Str255("-"));
    ItemTextSetzen(d, kExifhoehe, Str255("-"));
    if (!bild || !bild->Exifdaten) return;
    // Both tags are looked up in the EXIF directory (34665): 40962 is the pixel width, 40963 the
    // height. A value left at 0 keeps the "-" set above.
    UInt32 breite = 0, hoehe = 0;
    ExifGetTagLong(bild->Exifdaten, 34665, 40962, breite);
    ExifGetTagLong(bild->Exifdaten, 34665, 40963, hoehe);
    if (breite > 0) Integersetzen(d, kExifbreite, SInt32(breite));
    if (hoehe > 0) Integersetzen(d, kExifhoehe, SInt32(hoehe));
}

// Null unless a ScopedVorschaubeobachter is alive. The observer is not owned, and unlike g_zustand
// the pointer is shared by all threads.
pv::cameraraw::detail::Vorschaubeobachter* g_beobachter = nullptr;

}  // namespace

namespace pv::cameraraw {

namespace detail {
// Remembers the observer it replaces, so that scopes can be nested; they have to end in reverse
// order.
ScopedVorschaubeobachter::ScopedVorschaubeobachter(Vorschaubeobachter* beobachter) : vorher_(g_beobachter) {
    g_beobachter = beobachter;
}
ScopedVorschaubeobachter::~ScopedVorschaubeobachter() { g_beobachter = vorher_; }
Vorschaubeobachter* AktuellerVorschaubeobachter() { return g_beobachter; }
}  // namespace detail

// Runs the dialog until OK, Cancel or a failed preview. Each round redraws the preview if needed,
// waits for an item, changes the working copy and stores it. `optionen` is filled on Cancel and
// after a failed preview too; it stays untouched only when the dialog cannot be created.
Dialogergebnis Rawdialogausfuehren(Bildrec* bild, const UInt8* daten, std::size_t laenge, const FSSpec& datei,
                                   Rawoptionen& optionen) {
    SInt32 ersatzposition = 0;
    // Without the table of window positions a local stands in, and the position is forgotten
    // afterwards.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kRawdialogposslot] : ersatzposition;
    DialogRef d = Modalzeichnennoshow(kRawdialogid, position);
    if (!d) return Dialogergebnis::fehlgeschlagen;
    Zustand zustand{pv::prefs::Settings()};
    Parameterrec& p = zustand.rec;
    // Saved and put back at the end, so a dialog opened inside another does not leave the outer
    // one without its state.
    Zustand* vorher = g_zustand;
    g_zustand = &zustand;

    ItemTextSetzen(d, kWerkzeug, Str255("Tool"));
    DialogItemType typ = 0;
    Handle h = nullptr;
    Rect rahmen{};
    GetDialogItem(d, kVorschau, &typ, &h, &rahmen);
    Fuellen(d, p, true);
    DrawDialog(d);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    // The raw file's EXIF as the reader finds it (its THM side file, a CIFF
    // heap, a TIFF structure or an embedded EXIF block); it is read again
    // after the decode.
    if (bild) {
        bool seitendatei = false;
        // The reader takes a signed 32-bit length; for longer data the EXIF fields just show "-"
        // unless the record already has a block.
        if (laenge <= 0x7FFFFFFF) Rawexifholen(bild, daten, SInt32(laenge), datei, seitendatei, false);
        Exifgroessezeigen(d, bild);
        ExifDisposeInfo(bild->Exifdaten);
    }
    // Gives the filter a valid starting tick before the first key press.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(std::uintptr_t(TickCount())));
    bool erstesmal = true, neuzeichnen = true;
    OSErr status = noErr;
    SInt16 item = 0;
    do {
        if (neuzeichnen) {
            status = Vorschauzeigen(d, rahmen, daten, laenge, p, erstesmal);
            neuzeichnen = false;
        }
        item = 0;
        // Leaves before the wait; changes of the round before have already been stored by Merken.
        if (status != noErr) break;
        // Still true here only if the decode succeeded without a buffer; the window must be
        // visible before the wait.
        if (erstesmal) {
            ShowWindow(GetDialogWindow(d));
            erstesmal = false;
        }
        Modalwartenauftaste(d, item, Rawdialogfilter, true, true);
        switch (item) {
            case kOk:
            case kAktualisieren:
                // OK takes the typed values at once, even if the typing pause has not run out.
                // Cancel does not, so a value still within its pause is dropped.
                Getippttuebernehmen(d, p);
                neuzeichnen = item == kAktualisieren;
                break;
            case kQualitaet:
                // No redraw follows, because the preview ignores this setting.
                p.Openphotorawusefastinterpolation = GetControlValue(DialogControlHandleHolen(d, kQualitaet)) - 1;
                break;
            case kAutoweiss:
            case kKameraweiss:
            case kVierfarben:
            case kClip:
            case kKamerargb:
            case kSchwarz:
            case kExifskalieren:
            case kHalb:
            case kNichtzeigen: {
                Checkbox(d, item);
                // Read after Checkbox has handled the click, so this is the new state.
                const SInt32 an = Controlstatusholen(d, item) ? 1 : 0;
                switch (item) {
                    case kAutoweiss: p.Openphotorawautowhite = an; break;
                    case kKameraweiss: p.Openphotorawapplycamerawhite = an; break;
                    case kVierfarben: p.Openphotorawrawasfourcolors = an; break;
                    case kClip: p.Openphotorawclipcolors = an; break;
                    case kKamerargb: p.Openphotorawusecamerargb = an; break;
                    case kSchwarz: p.Openphotorawcustomblack = an; break;
                    case kExifskalieren: p.Openphotorawrescaletoexif = an; break;
                    case kHalb: p.Openphotorawhalfresolution = an; break;
                    // Among the items of this case, only kNichtzeigen gets here.
                    default: p.Openphotorawdontshowdialog = an; break;
                }
                // The half size and the EXIF choices do not change the preview.
                neuzeichnen = item != kExifskalieren && item != kHalb && item != kNichtzeigen;
                break;
            }
            case kStandard: {
                // The page defaults would replace the black level as well, so both fields are
                // saved around the call and Fuellen is told to leave their items alone. A black
                // value typed but not yet taken stays in its field, and the filter picks it up
                // later.
                const SInt32 schwarz = p.Openphotorawcustomblack, wert = p.Openphotorawcustomblackvalue;
                pv::prefs::ApplyPageDefaults(p, kRawseite);
                p.Openphotorawcustomblack = schwarz;
                p.Openphotorawcustomblackvalue = wert;
                Fuellen(d, p, false);
                neuzeichnen = true;
                break;
            }
            default:
                break;
        }
        Merken(p);
    } while (item != kOk && item != kAbbrechen);
    ModalLoeschen(d, position);
    // `zustand` ends with this function, so the pointer must not outlive it.
    g_zustand = vorher;
    optionen = Optionenaus(p);
    if (status != noErr) return Dialogergebnis::fehlgeschlagen;
    return item == kOk ? Dialogergebnis::dekodieren : Dialogergebnis::abbrechen;
}

}  // namespace pv::cameraraw
