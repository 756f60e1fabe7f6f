// Port, window and drawing accessors (see Prvgrafik.h).
#include "foundation/Prvgrafik.h"

#include <cmath>
#include <string>
#include <vector>

#include "bridges/PrvImageFiles.h"
#include "bridges/PrvPackage.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Scrap.h"
#include "records/Globals.h"

namespace {

constexpr OSType kPicture = FourCC("PICT");
constexpr OSType kTIFF = FourCC("TIFF");
constexpr OSType kPDF = FourCC("PDF ");
constexpr OSType kPolygon = FourCC("poly");
// Doubles as the "nothing there" result of the clipboard routines. Sizes are not negative, so it
// cannot be mistaken for one.
constexpr SInt32 kNoType = noTypeErr;  // -102
// The Component Manager's status when no component of the kind exists: this
// system has no graphics importer that turns TIFF data into a picture.
constexpr OSErr kNoImporter = -2003;
constexpr SInt16 kOwnerNameID = -16096;

// State that outlives a single call, kept in one place so that ResetGrafik can replace it whole.
// The nesting counter belonging to the hidden list is the global G_toolwindowcounter, not a field
// here.
struct GrafikState {
    std::vector<WindowRef> hidden;  // the palettes the first hide took away
    UInt8 hiliteMode = 0xFF;
};

GrafikState& G() {
    static GrafikState s;
    return s;
}

void Report(OSStatus status, const char* routine) {
    Systemalrtausfuehren(SInt16(status), Str255(routine), 0);
}

Rect Empty() { return Rect{0, 0, 0, 0}; }

// A window whose class cannot be read counts as no palette, so hiding leaves it alone.
bool IsPalette(WindowRef w) {
    WindowClass cls = 0;
    if (GetWindowClass(w, &cls) != noErr) return false;
    return cls == kFloatingWindowClass || cls == kUtilityWindowClass;
}

// Copies the flavour into the handle (resized to it). Returns its size; -102
// when the flavour is missing. A failing step is reported and gives -102.
SInt32 ReadFlavour(ScrapRef scrap, OSType flavour, Handle handle) {
    Size size = 0;
    // A missing flavour is an ordinary outcome and goes unreported, since callers probe for
    // several kinds. The failures further down raise an alert.
    if (GetScrapFlavorSize(scrap, flavour, &size) != noErr) return kNoType;
    SetHandleSize(handle, size);
    // SetHandleSize returns nothing, so its failure shows only in MemError, which has to be asked
    // before another Memory Manager call overwrites it.
    if (const OSErr err = MemError(); err != noErr) {
        Report(err, "MemError");
        return kNoType;
    }
    // The call below gets the bare pointer *handle, so the block must not move until the data has
    // been written.
    HLock(handle);
    // Goes in as the room available and comes back as the number of bytes delivered, which is the
    // size returned.
    Size got = size;
    const OSStatus err = GetScrapFlavorData(scrap, flavour, &got, *handle);
    HUnlock(handle);
    if (err != noErr) {
        Report(err, "GetScrapFlavorData");
        return kNoType;
    }
    return SInt32(got);
}

void CopyBetween(CGrafPtr source, CGrafPtr destination, const Rect& sourceRect, const Rect& destRect, SInt16 mode,
                 RgnHandle maskRegion) {
    // With a port missing the copy is silently dropped. The CopyBits wrappers below rely on this
    // check for their ports.
    if (!source || !destination) return;
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(destination), &sourceRect, &destRect, mode,
             maskRegion);
}

}  // namespace

namespace pv::foundation::detail {
UInt8 HiliteModeByte() { return G().hiliteMode; }
// Resets both halves together: a counter of 0 with an old list, or the reverse, would break the
// hide and show pairing. Windows still hidden are forgotten, not shown.
void ResetGrafik() {
    G() = GrafikState{};
    G_toolwindowcounter = 0;
}
}  // namespace pv::foundation::detail

// ---- Ports, windows and dialogs

void Prvsetportvonwindow(WindowRef window) { SetPortWindowPort(window); }
void Prvsetportvondialog(DialogRef dialog) { SetPortWindowPort(GetDialogWindow(dialog)); }
WindowRef Prvgetdialogwindow(DialogRef dialog) { return GetDialogWindow(dialog); }
DialogRef Prvgetdialogfromwindow(WindowRef window) { return GetDialogFromWindow(window); }
CGrafPtr Prvgetwindowport(WindowRef window) { return GetWindowPort(window); }

// The rectangle is emptied before the window is looked at, so the routines built on this one get
// zeros for a nil window without a check of their own.
void Prvgetwindowrect(WindowRef window, Rect* rect) {
    if (!rect) return;
    *rect = Empty();
    if (window) GetWindowPortBounds(window, rect);
}

// Either result pointer may be nil when the caller needs only one of the two. A nil window gives 0
// by 0.
void Prvgetwindowwidthheight(WindowRef window, SInt32* width, SInt32* height) {
    Rect r;
    Prvgetwindowrect(window, &r);
    if (width) *width = r.right - r.left;
    if (height) *height = r.bottom - r.top;
}

// Taken from the port bounds, so this is the corner in the window's local coordinates and not its
// place on the screen. Point lists the vertical value first, hence top before left.
void Prvgetwindowtopleft(WindowRef window, Point* topLeft) {
    Rect r;
    Prvgetwindowrect(window, &r);
    if (topLeft) *topLeft = Point{r.top, r.left};
}

// A nil dialog is turned into a nil window, which yields the empty rectangle.
void Prvgetdialogrect(DialogRef dialog, Rect* rect) { Prvgetwindowrect(dialog ? GetDialogWindow(dialog) : nullptr, rect); }

void Prvgetwindowvisrgn(WindowRef window, RgnHandle* region) {
    if (!region) return;
    *region = NewRgn();
    // With a nil window the new region simply stays empty; the caller still owns it and has to
    // dispose of it.
    if (*region && window) GetPortVisibleRegion(GetWindowPort(window), *region);
}

void Prvgetwindowcliprgn(WindowRef window, RgnHandle* region) {
    if (!region) return;
    *region = NewRgn();
    if (*region && window) GetPortClipRegion(GetWindowPort(window), *region);
}

// The rectangle arrives by value, so the address passed on is that of a private copy. Unlike
// Prvinvalfenster, these four forwarders do not test for nil themselves.
void Prvinvalwindowrect(WindowRef window, Rect rect) { InvalWindowRect(window, &rect); }
void Prvvalidwindowrect(WindowRef window, Rect rect) { ValidWindowRect(window, &rect); }
void Prvinvalwindowrgn(WindowRef window, RgnHandle region) { InvalWindowRgn(window, region); }
void Prvinvaldialogrect(DialogRef dialog, Rect rect) { InvalWindowRect(GetDialogWindow(dialog), &rect); }

void Prvinvalfenster(WindowRef window) {
    if (!window) return;
    Rect r;
    Prvgetwindowrect(window, &r);
    InvalWindowRect(window, &r);
}

Boolean Prvwindowhilited(WindowRef window) { return IsWindowHilited(window); }

void Prvhidefloatingwindows() {
    // Only the outermost hide gathers the list. A nested one would find the palettes already
    // invisible and replace the list with an empty one. Hide, hide, show, show takes the counter
    // through 1, 2, 1, 0: the first call hides, the last one shows.
    if (G_toolwindowcounter == 0) {
        G().hidden.clear();
        // The palettes are gathered first and hidden in a second loop, so that hiding cannot
        // disturb the walk through the window list. Those already invisible are not recorded and
        // therefore stay hidden after the matching show.
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (IsPalette(w) && IsWindowVisible(w)) G().hidden.push_back(w);
        for (WindowRef w : G().hidden) HideWindow(w);
    }
    ++G_toolwindowcounter;
}

void Prvshowfloatingwindows() {
    // Each call must match an earlier Prvhidefloatingwindows, since the palettes return only when
    // the counter lands exactly on 0.
    --G_toolwindowcounter;
    if (G_toolwindowcounter != 0) return;
    // Palettes closed while they were hidden are gone from the window list.
    for (WindowRef w : G().hidden)
        if (IsValidWindowPtr(w)) ShowWindow(w);
    // The window references are of no use after this point; the next outermost hide builds a fresh
    // list.
    G().hidden.clear();
}

// ---- Controls, dialog items and lists

void Prvgetcontrolrect(ControlRef control, Rect* rect) {
    if (!rect) return;
    *rect = Empty();
    if (control) GetControlBounds(control, rect);
}

Boolean Prvgetcontrolvis(ControlRef control) { return control && IsControlVisible(control); }
WindowRef Prvgetcontrolowner(ControlRef control) { return control ? GetControlOwner(control) : nullptr; }
// The mask keeps the value within 0 to 255, so an inactive control reads as 255 and not as a
// negative number.
SInt16 Prvgetcontrolhilite(ControlRef control) { return control ? SInt16(GetControlHilite(control) & 0xFF) : 0; }

void RechteckHolen(DialogRef dialog, SInt16 item, Rect* rect) {
    if (!rect) return;
    // The type and handle are fetched only because GetDialogItem delivers them along with the
    // rectangle; both are dropped.
    DialogItemType type = 0;
    Handle handle = nullptr;
    GetDialogItem(dialog, DialogItemIndex(item), &type, &handle, rect);
}

void Prvgetlistviewrect(ListHandle list, Rect* rect) {
    if (!rect) return;
    *rect = Empty();
    if (list) GetListViewBounds(list, rect);
}

void Prvsetlistviewrect(ListHandle list, Rect rect) {
    if (list) SetListViewBounds(list, &rect);
}

void Prvsetlonlyone(ListHandle list) {
    // The cast through UInt8 keeps the flag at 0x80. Were the constant a negative byte, widening
    // it directly would set all the upper bits too. The call replaces the list's selection flags
    // as a whole.
    if (list) SetListSelectionFlags(list, OptionBits(UInt8(lOnlyOne)));
}

// ---- Regions, pen and text state, patterns

void Prvgetrgnbounds(RgnHandle region, Rect* rect) {
    if (!rect) return;
    *rect = Empty();
    if (region) GetRegionBounds(region, rect);
}

void Prvgetrgnbox(RgnHandle region, Rect* rect) { Prvgetrgnbounds(region, rect); }

UInt8 Prvgetportface(CGrafPtr port) { return port ? UInt8(GetPortTextFace(port)) : 0; }
SInt16 Prvgetporttxsize(CGrafPtr port) { return port ? GetPortTextSize(port) : 0; }
SInt16 Prvgetporttxfont(CGrafPtr port) { return port ? GetPortTextFont(port) : 0; }

// This and the two setters after it change the pen of the current port, so the port must be set
// first. PenPat copies the pattern, which is why a local one is enough.
void Prvsetpatgray() {
    Pattern p;
    PenPat(GetQDGlobalsGray(&p));
}

void Prvsetpatltgray() {
    Pattern p;
    PenPat(GetQDGlobalsLightGray(&p));
}

void Prvsetpatblack() {
    Pattern p;
    PenPat(GetQDGlobalsBlack(&p));
}

void Prvgetgray(Pattern* pattern) {
    if (pattern) GetQDGlobalsGray(pattern);
}

void Prvgetblack(Pattern* pattern) {
    if (pattern) GetQDGlobalsBlack(pattern);
}

// A toggle and not a set: from 0xFF the first call gives 0x7F, and a second one brings back 0xFF.
void Hiliteaktivieren() { G().hiliteMode ^= 0x80; }

// ---- Copying between ports

void Prvcopybitsgworldtogworld(GWorldPtr source, GWorldPtr destination, Rect sourceRect, Rect destRect, SInt16 mode,
                               RgnHandle maskRegion) {
    CopyBetween(source, destination, sourceRect, destRect, mode, maskRegion);
}

void Prvcopybitsgworldtowindowptr(GWorldPtr source, WindowRef destination, Rect sourceRect, Rect destRect,
                                  SInt16 mode, RgnHandle maskRegion) {
    // Tested here because GetWindowPort is called before CopyBetween can check the port.
    if (!destination) return;
    CopyBetween(source, GetWindowPort(destination), sourceRect, destRect, mode, maskRegion);
}

void Prvcopybitsgworldtografptr(GWorldPtr source, CGrafPtr destination, Rect sourceRect, Rect destRect, SInt16 mode,
                                RgnHandle maskRegion) {
    CopyBetween(source, destination, sourceRect, destRect, mode, maskRegion);
}

void Prvcopybitsgrafptrtografptr(CGrafPtr source, CGrafPtr destination, Rect sourceRect, Rect destRect, SInt16 mode,
                                 RgnHandle maskRegion) {
    CopyBetween(source, destination, sourceRect, destRect, mode, maskRegion);
}

void Prvcopydeepmask(CGrafPtr source, CGrafPtr mask, CGrafPtr destination, Rect sourceRect, Rect maskRect,
                     Rect destRect, SInt16 mode, RgnHandle maskRegion) {
    if (!source || !mask || !destination) return;
    CopyDeepMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
                 GetPortBitMapForCopyBits(destination), &sourceRect, &maskRect, &destRect, mode, maskRegion);
}

void Prvcopymaskgworldtowindowptr(GWorldPtr source, GWorldPtr mask, WindowRef destination, Rect sourceRect,
                                  Rect destRect, SInt16 mode, RgnHandle maskRegion) {
    if (!destination) return;
    Prvcopydeepmask(source, mask, GetWindowPort(destination), sourceRect, sourceRect, destRect, mode, maskRegion);
}

// ---- Clipboard

SInt32 Prvgetscraplength(OSType flavour) {
    SInt32 result = kNoType;
    ScrapRef scrap = nullptr;
    // Only sizes are asked for and no data is copied. A clipboard that cannot be reached gives
    // -102 without an alert, whereas Prvgetscrap reports it.
    if (GetCurrentScrap(&scrap) != noErr) return kNoType;
    Size size = 0;
    result = GetScrapFlavorSize(scrap, flavour, &size) == noErr ? SInt32(size) : kNoType;
    // A picture request is also answered by a TIFF image or a PDF document.
    if (result == kNoType && flavour == kPicture)
        result = GetScrapFlavorSize(scrap, kTIFF, &size) == noErr ? SInt32(size) : kNoType;
    // Each fallback runs only while nothing has been found, so the first kind present decides the
    // size: PICT, TIFF, PDF, PNG, JPEG, then BMP. A kind present with no bytes counts as found and
    // gives 0.
    if (result == kNoType && flavour == kPicture)
        result = GetScrapFlavorSize(scrap, kPDF, &size) == noErr ? SInt32(size) : kNoType;
    // So are PNG, JPEG and BMP, which other programs put on the desktop's
    // clipboard.
    for (OSType bild : {FourCC("PNGf"), FourCC("JPEG"), FourCC("BMPf")})
        if (result == kNoType && flavour == kPicture)
            result = GetScrapFlavorSize(scrap, bild, &size) == noErr ? SInt32(size) : kNoType;
    return result;
}

SInt32 Prvgetscrap(Handle* handle, OSType flavour) {
    // Polygons are refused before the clipboard is touched.
    if (flavour == kPolygon) return kNoType;
    // The handle must already exist, because ReadFlavour resizes it and does not allocate one.
    if (!handle || !*handle) return kNoType;
    ScrapRef scrap = nullptr;
    if (const OSStatus err = GetCurrentScrap(&scrap); err != noErr) {
        Report(err, "GetCurrentScrap");
        return kNoType;
    }
    SInt32 result = ReadFlavour(scrap, flavour, *handle);
    if (result == kNoType && flavour == kPicture) {
        // A TIFF image would be turned into a picture by the system's graphics
        // importer. This system has none: opening it fails, which is reported,
        // and the request ends without a picture.
        if (ReadFlavour(scrap, kTIFF, *handle) != kNoType) Report(kNoImporter, "OpenADefaultComponent");
        result = kNoType;
    }
    // An empty flavour is treated like a missing one, so a result other than -102 means that there
    // is data in the handle.
    return result == 0 ? kNoType : result;
}

SInt32 Prvputscrap(SInt32 length, OSType flavour, const void* data) {
    ScrapRef scrap = nullptr;
    // The scrap reference is fetched anew for each call, as clearing the scrap makes an older one
    // stale. Errors go back to the caller without an alert.
    if (const OSStatus err = GetCurrentScrap(&scrap); err != noErr) return err;
    // Adds a flavour and leaves the others in place. To replace the clipboard's contents, call
    // Prvzeroscrap first and then put each flavour.
    return PutScrapFlavor(scrap, flavour, kScrapFlavorMaskNone, Size(length), data);
}

void Prvzeroscrap() { ClearCurrentScrap(); }

SInt32 Prvgetscrapcount() { return 0; }

// ---- Other

UInt16 Prvloword(SInt32 value) { return UInt16(UInt32(value) & 0xFFFF); }
// The shift is done unsigned and the sign is restored only at the end. For -131069 (0xFFFE0003)
// the high word is -2 and the low word 3.
SInt16 Prvhiword(SInt32 value) { return SInt16(UInt16(UInt32(value) >> 16)); }

SInt32 Prvroundtol(double value) {
    // Moving half a unit away from zero and then cutting off the fraction does the rounding: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3.
    const double shifted = value >= 0 ? value + 0.5 : value - 0.5;
    // The limits are tested while the value is still a double, because converting one outside the
    // 32-bit range is undefined. NaN fails every comparison, so it enters the first branch and
    // leaves as 0.
    const double t = std::trunc(shifted);
    // Values beyond the 32-bit range (and NaN) are held at its ends.
    if (!(t >= -2147483648.0)) return t != t ? 0 : SInt32(-2147483647 - 1);
    if (t > 2147483647.0) return 2147483647;
    return SInt32(t);
}

void Prvcurrentuserauslesen(Str255& name) {
    // Cleared first, so that each early return leaves an empty name.
    name.clear();
    StringHandle h = GetString(kOwnerNameID);
    if (!h || !*h) return;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(h));
    if (size < 1) return;
    // The length byte is not taken at its word but limited to what the block holds: a block of 6
    // bytes with length byte 9 gives 5 characters.
    const std::size_t length = std::min<std::size_t>((*h)[0], std::size_t(size - 1));
    name.assign(std::string_view(reinterpret_cast<const char*>(*h + 1), length));
}

void Prvplotcicn(SInt16 iconID, const Rect& rect) {
    CIconHandle icon = GetCIcon(iconID);
    if (!icon) return;
    PlotCIcon(&rect, icon);
    // GetCIcon builds a new icon on each call, so it has to be disposed of here.
    DisposeCIcon(icon);
}

OSErr Shadowimageinrectausgeben(SInt16 n, WindowRef window, Rect rect, const Rect* clip) {
    FSSpec folder;
    if (const OSErr err = PrvGetResourcesFolderSpec(folder); err != noErr) return err;
    const std::string name = std::to_string(n) + ".png";
    FSSpec file;
    // Only the volume and directory numbers of the folder are used, not its name. A file that does
    // not exist ends the routine here with the status of this call.
    if (const OSErr err = FSMakeFSSpec(folder.vRefNum, folder.parID, Str255(name), &file); err != noErr) return err;
    FSRef ref;
    if (const OSErr err = FSpMakeFSRef(&file, &ref); err != noErr) return err;
    // The drawing call reports nothing back, so noErr means that the file was found.
    PrvDrawPNGFileInWindow(&ref, window, &rect, clip);
    return noErr;
}
