/*
 * Runs two small modal dialogs over the main settings record and moves its character-set table to
 * and from a file. The dialogs differ in when they write: the EPS options stay in the controls
 * until OK, while a browser colour goes into the record as soon as it is picked and is put back on
 * Cancel. Loading replaces table entries through ReadConversionTable. Saving writes and closes the
 * data fork first, then reopens the file to add icon and version resources copied from the
 * application.
 */
#include "prefs/PrefsButtonDialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/ColorPicker.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"

namespace pv::prefs {
namespace {

constexpr SInt16 kEpsDialog = 4013;
constexpr SInt16 kEpsSlot = 180;
constexpr SInt16 kColourDialog = 4015;
constexpr SInt16 kColourSlot = 183;
constexpr OSType kTableType = FourCC("GEMX");
constexpr OSType kCreator = FourCC("<<<<");
constexpr SInt16 kSavePrompt = 150;
constexpr SInt16 kSaveName = 151;

Parameterrec& ButtonSettings() { return *G_origingParameterPtr; }

// Ties swatch items 4, 6 and 8 to their record fields. Drawing and clicking both go through here,
// so nullptr is what makes other items inert, and the pointer leads straight into the live record.
RGBColor* SwatchColour(SInt16 item) {
    switch (item) {
        case 4: return &ButtonSettings().Browsertextcolor;
        case 6: return &ButtonSettings().Browserbackgroundcolor;
        case 8: return &ButtonSettings().Browseruseotherbackground;
        default: return nullptr;
    }
}

void Swatchuseritem(DialogRef dialog, DialogItemIndex item) {
    if (const RGBColor* c = SwatchColour(item)) Farbfeldmitrahmen(dialog, item, *c);
}

// The resources a saved table file carries: the application's, under new ids.
struct CopiedResource {
    ResType type;
    ResID from;
    ResID to;
};
constexpr CopiedResource kCopied[] = {
    {FourCC("vers"), 129, 1},       {FourCC("vers"), 128, 2},       {FourCC("STR "), 130, -16397},
    {FourCC("ICN#"), 1000, -16455}, {FourCC("icl4"), 1000, -16455}, {FourCC("icl8"), 1000, -16455},
    {FourCC("ics#"), 1000, -16455}, {FourCC("ics4"), 1000, -16455}, {FourCC("ics8"), 1000, -16455},
};

}  // namespace

void InvalBrowsers() {
    // The walk starts at the successor of the list's first record, so that first record is never
    // treated as a browser; an absent list ends the loop at once.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        if (!b->Browserfenster) continue;
        Rect r{};
        GetWindowPortBounds(b->Browserfenster, &r);
        InvalWindowRect(b->Browserfenster, &r);
    }
}

std::size_t ReadConversionTable(const UInt8* data, std::size_t size, UInt16 (&table)[256]) {
    // Null data counts as size 0. A 100-byte file replaces entries 0 to 49 and leaves 50 to 255 as
    // they were; of a 600-byte file only the first 512 bytes count.
    const std::size_t n = std::min<std::size_t>(data ? size : 0, std::size_t(kConversionTableBytes));
    if (n) std::memcpy(table, data, n);
    return n;
}

SInt32 ConversionTableFont(const UInt16 (&table)[256], SInt32 n) {
    if (n < 0 || n > 255) return -1;
    const UInt16 font = table[n];
    return font <= 255 ? SInt32(font) : -1;
}

}  // namespace pv::prefs

using namespace pv::prefs;

void Epsoptionendialog() {
    DialogRef d = ModalZeichnen(kEpsDialog, G_dialogposptr->pos[kEpsSlot]);
    if (!d) return;
    Parameterrec& p = ButtonSettings();
    Controlstatussetzen(d, 3, p.Openepsaddshowpage != 0);
    Controlstatussetzen(d, 4, p.Openepsaddshowpageifrequired != 0);
    Controlstatussetzen(d, 5, p.Openepsgs != 0);
    Controlstatussetzen(d, 6, p.Openepsqcommand != 0);
    SInt16 item = 0;
    for (;;) {
        // Runs before each wait, so the flag of item 4 follows the tick in item 3 from the first
        // display and after every click.
        Controlflagsetzen(d, 4, Controlstatusholen(d, 3));
        Modalwartenauftastenormal(d, item);
        if (item == 1 || item == 2) break;
        if (item >= 3 && item <= 6) Checkbox(d, item);
    }
    if (item == 1) {
        p.Openepsaddshowpage = Controlstatusintholen(d, 3);
        p.Openepsaddshowpageifrequired = Controlstatusintholen(d, 4);
        p.Openepsgs = Controlstatusintholen(d, 5);
        p.Openepsqcommand = Controlstatusintholen(d, 6);
    }
    ModalLoeschen(d, G_dialogposptr->pos[kEpsSlot]);
}

void Browserfarbendialog() {
    DialogRef d = ModalZeichnen(kColourDialog, G_dialogposptr->pos[kColourSlot]);
    if (!d) return;
    Parameterrec& p = ButtonSettings();
    // Taken before any swatch can be clicked, because the loop below writes picked colours into
    // the record directly; Cancel puts these copies back.
    const RGBColor text = p.Browsertextcolor, back = p.Browserbackgroundcolor, other = p.Browseruseotherbackground;
    for (SInt16 item : {4, 6, 8}) Useritemsetzen(d, item, Swatchuseritem);
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 1 || item == 2) break;
        if (RGBColor* c = SwatchColour(item)) {
            // The picker works on a copy, so a cancelled picker leaves the field and the browser
            // windows alone.
            RGBColor chosen = *c;
            if (GetColor(Point{-1, -1}, Str255().data, c, &chosen)) {
                *c = chosen;
                Farbfeldmitrahmen(d, item, *c);
                InvalBrowsers();
            }
        }
    }
    if (item == 2) {
        p.Browsertextcolor = text;
        p.Browserbackgroundcolor = back;
        p.Browseruseotherbackground = other;
        InvalBrowsers();
    }
    ModalLoeschen(d, G_dialogposptr->pos[kColourSlot]);
}

void Konvertierungstabelleladen() {
    FSSpec spec{};
    const OSType types[] = {kTableType};
    if (!Pv_standardgetfiledialog(types, 1, spec)) return;
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(spec.name), 0);
        return;
    }
    std::vector<UInt8> bytes(static_cast<std::size_t>(kConversionTableBytes));
    // Goes in as the bytes wanted and comes back as the bytes read, which decides how many table
    // entries change.
    SInt32 count = kConversionTableBytes;
    FSRead(ref, &count, bytes.data());  // a short file fills the first entries only
    err = FSClose(ref);
    ReadConversionTable(bytes.data(), std::size_t(std::max<SInt32>(0, count)), ButtonSettings().Charsetconversiontable);
    if (err != noErr) Systemalrtausfuehren(err, Str255(spec.name), 0);
}

void Konvertierungstabellesichern() {
    Str255 prompt, name;
    Stringholen(kSavePrompt, prompt);
    Stringholen(kSaveName, name);
    FSSpec spec{};
    if (!Pv_standardputfiledialog(spec, prompt, name, prompt, kTableType)) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(spec, kCreator, kTableType, ref, true, 0)) return;
    if (!Blockschreiben(ref, kConversionTableBytes, ButtonSettings().Charsetconversiontable, 0)) {
        pv::io::AbandonFile(ref);
        return;
    }
    OSErr err = Dateischliessen(ref);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(spec.name), 0);
        return;
    }
    // The file carries the application's document icon and version.
    std::vector<std::pair<Handle, const CopiedResource*>> copies;
    // Get1Resource searches the current resource file alone, so the application's has to be
    // selected first; Originalresource ends that selection once the copies are made.
    Programmresource();
    for (const CopiedResource& c : kCopied) {
        Handle h = Get1Resource(c.type, c.from);
        if (!h) continue;
        // AddResource needs a handle that is not already a resource, so each one found is
        // duplicated; the original stays with the application's resource file.
        Handle copy = NewHandle(GetHandleSize(h));
        if (copy) {
            std::memcpy(*copy, *h, std::size_t(GetHandleSize(h)));
            copies.emplace_back(copy, &c);
        }
    }
    Originalresource();
    if (copies.empty()) return;
    const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
    if (res == -1) {
        err = ResError();
        // These handles belong to no resource file yet, so they are released here; after
        // AddResource the file owns them and closing it frees them.
        for (auto& c : copies) DisposeHandle(c.first);
        // An open that failed without leaving a resource error is reported as -39, so the alert
        // never gets noErr.
        Systemalrtausfuehren(err != noErr ? err : OSErr(-39), Str255(spec.name), 0);
        return;
    }
    const ResFileRefNum saved = CurResFile();
    UseResFile(res);
    for (auto& c : copies) AddResource(c.first, c.second->type, c.second->to, Str255().data);
    CloseResFile(res);
    UseResFile(saved);
    err = ResError();
    if (err != noErr) Systemalrtausfuehren(err, Str255(spec.name), 0);
    else Customiconflagssetzen(spec, false);
}
