// The About box.
#include "foundation/AboutBox.h"

#include <fstream>
#include <sys/utsname.h>
#include <span>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/InternalFonts.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperCalls.h"
#include "foundation/Utilities.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/TextEdit.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"

namespace {

// Runs a modal dialog and supplies the callbacks that draw its contents. Information fills in the
// machine text, installs three drawing routines as user items and loops on the dialog until a
// closing item is chosen. While it waits, Infolinkfilter runs as the event filter and picks the
// cursor through the shared G_modalmausform. Both picture items draw through DrawPicture, and the
// machine text comes from a system file, with uname as the fallback.
constexpr SInt16 kAboutDialog = 128;
constexpr SInt32 kPositionSlot = 24;
constexpr DialogItemIndex kOK = 1, kCancel = 2, kClose = 3;
constexpr DialogItemIndex kPictureItem = 8, kTextItem = 9, kPicture2Item = 10;
constexpr DialogItemIndex kWebLink = 11, kMailLink = 12, kMachineItem = 14;
constexpr SInt16 kPicture = 1631, kPicture2 = 1632;
constexpr SInt16 kPictureWidth = 330, kPictureHeight = 71;
constexpr SInt16 kVersionOverhang = 50;
constexpr ResID kAboutText = 420;
constexpr SInt16 kLinkCursor = 163;
constexpr ResType kPNGType = 'PNG ';

// Returns a reference to a function-local static, so the test hook can assign through it; an empty
// path selects the default in MachineName.
std::string& MachineNameFile() {
    static std::string path;
    return path;
}

// The picture from the package's Resources folder, else the application's
// own copy of it.
void DrawPicture(DialogRef dialog, SInt16 n, const Rect& rect) {
    WindowRef window = GetDialogWindow(dialog);
    if (Shadowimageinrectausgeben(n, window, rect, nullptr) == noErr) return;
    Handle h = GetResource(kPNGType, n);
    if (!h || !*h) return;
    // The span borrows the handle's memory without copying it, so it must not be used once h is
    // released.
    const std::span<const UInt8> bytes(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)));
    CGImageRef image = pv::graphics::CreateImageFromData(bytes);
    ReleaseResource(h);
    if (!image) return;
    pv::graphics::DrawImageInPort(image, GetDialogPort(dialog), rect, nullptr);
    CGImageRelease(image);
}

}  // namespace

namespace pv::about {

std::string MachineName() {
    const std::string path = MachineNameFile().empty() ? "/sys/devices/virtual/dmi/id/product_name" : MachineNameFile();
    std::ifstream in(path);
    std::string name;
    // Only the first line counts; a file that cannot be opened or has no line gives an empty name,
    // which sends ComputerText to uname.
    if (!in || !std::getline(in, name)) return {};
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    // Information puts the text into a Str255, which holds at most 255 bytes.
    if (name.size() > 255) name.resize(255);
    return name;
}

std::string ComputerText() {
    std::string name = MachineName();
    if (!name.empty()) return name;
    struct utsname u{};
    if (::uname(&u) != 0) return {};
    name = std::string(u.machine) + ", " + u.sysname + " " + u.release;
    if (name.size() > 255) name.resize(255);
    return name;
}

void SetMachineNameFileForTesting(const std::string& path) { MachineNameFile() = path; }

}  // namespace pv::about

void Infobildundversion(DialogRef dialog, DialogItemIndex item) {
    const Rect r = Itemrechteck(dialog, item);
    // Only the item's top left corner places the picture; its size is fixed. An item at top 10,
    // left 20 gives bottom 81, right 350.
    const Rect picture{r.top, r.left, SInt16(r.top + kPictureHeight), SInt16(r.left + kPictureWidth)};
    DrawPicture(dialog, kPicture, picture);
    Genevasetzen();
    TextSize(9);
    FontInfo fi{};
    // The metrics are those of the current font, so the font and size must be set first.
    GetFontInfo(&fi);
    const Str255 version(C_versionstr);
    // Right-aligns the version 50 pixels beyond the item: with r.right 350 and a text 60 wide it
    // starts at 340 and ends at 400. Subtracting the descent keeps descenders above r.bottom.
    MoveTo(SInt16(r.right + kVersionOverhang - StringWidth(version)), SInt16(r.bottom - fi.descent));
    DrawString(version);
    ForeColor(blackColor);
    Systemfontsetzen();
    TextSize(12);
}

void Infobild2(DialogRef dialog, DialogItemIndex item) { DrawPicture(dialog, kPicture2, Itemrechteck(dialog, item)); }

void Infotextbox(DialogRef dialog, DialogItemIndex item) {
    const Rect r = Itemrechteck(dialog, item);
    // Erasing comes before the resource check, so a missing text leaves an empty box.
    EraseRect(&r);
    Handle text = GetResource('TEXT', kAboutText);
    if (!text || !*text) return;
    Genevasetzen();
    TextSize(9);
    // TETextBox gets a raw pointer into the handle, so the block must not move while it draws.
    HLock(text);
    TETextBox(*text, GetHandleSize(text), &r, teFlushDefault);
    HUnlock(text);
    ReleaseResource(text);
    Systemfontsetzen();
    TextSize(12);
}

Boolean Infolinkfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    // Cleared on every call, so the link cursor goes away once the mouse leaves a link.
    G_modalmausform = 0;
    if (G_icinitialized && dialog) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // GetMouse answers in the current port's coordinates, and the item rectangles are the
        // dialog's, so its port is set for the call and the old one restored.
        SetPort(GetDialogPort(dialog));
        Point mouse{};
        GetMouse(&mouse);
        SetPort(saved);
        const Rect web = Itemrechteck(dialog, kWebLink), mail = Itemrechteck(dialog, kMailLink);
        if (PtInRect(mouse, &web) || PtInRect(mouse, &mail)) G_modalmausform = kLinkCursor;
    }
    return Rahmenfilter(dialog, event, item);
}

void Information() {
    Mausformsetzen(0);
    SInt32 unused = 0;
    // Without a position record the local variable stands in, so the dialog still opens but its
    // position is not kept.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kPositionSlot] : unused;
    DialogRef dialog = ModalZeichnen(kAboutDialog, position);
    if (!dialog) return;
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(dialog, kMachineItem, &type, &h, &r);
        if (h) SetDialogItemText(h, Str255(pv::about::ComputerText()));
    }
    UserItemUPP text = Useritemsetzen(dialog, kTextItem, &Infotextbox);
    HideDialogItem(dialog, kCancel);  // the cancel key's, without a place of its own
    HideDialogItem(dialog, kClose);
    UserItemUPP picture2 = Useritemsetzen(dialog, kPicture2Item, &Infobild2);
    UserItemUPP picture = Useritemsetzen(dialog, kPictureItem, &Infobildundversion);
    SInt16 item = 0;
    // A link item opens its address and the loop goes on; only items 1, 2 and 3 end it.
    do {
        Modalwartenauftaste(dialog, item, &Infolinkfilter, true, true);
        if (G_icinitialized && item == kWebLink) pv::services::Pvopenwebbrowserwithurl(Str255(pv::about::kWebPage));
        if (G_icinitialized && item == kMailLink)
            pv::services::Pvopenwebbrowserwithurl(Str255(pv::about::kSupportMail));
    } while (item != kOK && item != kCancel && item != kClose);
    G_modalmausform = 0;
    ModalLoeschen(dialog, position);
    // The drawing callbacks are freed only after ModalLoeschen, since the dialog's items refer to
    // them until then.
    Useritemfreigeben(text);
    Useritemfreigeben(picture2);
    Useritemfreigeben(picture);
}
