/*
 * Brings menu items into line with the front window: whether they are enabled, and for some their
 * text, command key or check mark. The routines take one ready-made description of that window, a
 * Menuefensterzustand, and add what they need from the settings, the clipboard and the list of
 * open images. They write to the menus through a few small helpers and keep no state of their own,
 * so what a pass does not set stays as the previous pass left it. The Edit rules must run first,
 * because they also set the navigation items. Item numbers here have to agree with those the
 * command routines switch on.
 */
#include "shell/ImageMenuEnabling.h"

#include "records/BrowserRecords.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "browser/BrowserSelection.h"
#include "browser/InPlaceField.h"
#include "records/BatchRecords.h"
#include "bridges/PrvTextFields.h"
#include "records/UndoLevel.h"
#include "fileio/FolderLists.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Prvgrafik.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ConvolutionFilters.h"
#include "shell/MenuEnabling.h"
#include "slideshow/SlideshowSettings.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "windows/ClipboardWindow.h"
#include "windows/LayoutEditing.h"
#include "records/WindowRecords.h"
#include "windows/Zoom.h"

namespace {

// The length reported for a flavour that the clipboard does not hold.
constexpr SInt32 kScrapAbsent = -102;
// Menu IDs, the same numbers under which the command routines are listed in ImageMenuCommands.h.
constexpr SInt16 kEdit = 161, kCopy = 167, kPaste = 168, kClear = 171, kFind = 197, kNavigate = 150;
constexpr SInt16 kImage = 162, kInvert = 138, kMirror = 139, kZoom = 137, kRotate = 165, kSize = 166;
constexpr SInt16 kColourMode = 199, kColors = 164, kDeepDepths = 173, kEffects = 132, kDither = 140;
constexpr SInt16 kAlpha = 198, kChannels = 148, kAcquire = 190, kUtilities = 133, kGps = 499;
// Everything after this item in the alpha menu is thrown away and rebuilt in each pass. The
// command routine counts paths from item 16, two past this one, so the two numbers belong
// together.
constexpr SInt16 kLastFixedAlphaItem = 14;

// Can be null, so the rules below test the pointer and then act as if the setting were off.
const Parameterrec* Prefs() { return G_origingParameterPtr; }

void On(SInt16 menu, SInt16 item, bool enabled) { Meintragstatus(menu, item, enabled); }
void Text(SInt16 menu, SInt16 item, SInt16 n) { Meintragtext(menu, item, pv::shell::MenuMessage(n)); }
// The rules pass a blank to take an item's letter away before another item is given the same one.
void Key(SInt16 menu, SInt16 item, CharParameter key) {
    if (MenuRef m = GetMenuHandle(menu)) SetItemCmd(m, MenuItemIndex(item), key);
}
SInt32 Length(OSType flavour) { return Prvgetscraplength(flavour); }
// A flavour of length 0 still counts as held. Rules that need real content compare the length with
// 0 instead, as the browser's metadata items do.
bool Holds(OSType flavour) { return Length(flavour) != kScrapAbsent; }

// The order matters: the selection is asked for only once the object is non-null and known to
// exist.
bool TextFieldSelection(TXNObject object) {
    return object && PrvTXNExists(object) != 0 && PrvTXNHasSelection(object) != 0;
}
// The info window must be open as well; a text object alone is not enough.
bool CommentSelection(const Bildrec* b) { return b && b->Bildinfofenster && TextFieldSelection(b->Bildinfotxnobjekt); }
bool ToolTextSelection(const Bildrec* b) { return b && TextFieldSelection(b->Texttxnobjekt); }

// word + ": " + the level's text + " (" + count + ")"
Str255 UndoTitle(SInt16 word, const Str255& levelText, SInt32 count) {
    Str255 text = pv::shell::MenuMessage(word);
    text.append(": ");
    text.append(levelText);
    text.append(" (");
    text.append(std::to_string(count));
    text.append(")");
    return text;
}

// The image's EXIF data records a latitude and a longitude.
bool GpsPosition(const Bildrec* b) {
    // Tags 2 and 4 of the EXIF GPS directory are the latitude and the longitude. Both must be
    // present; their values are not looked at here.
    if (!b || !b->Exifdaten) return false;
    constexpr UInt16 kLatitude = 2, kLongitude = 4;
    return ExifHasTag(b->Exifdaten, kExifIfdGps, kLatitude) != 0 && ExifHasTag(b->Exifdaten, kExifIfdGps, kLongitude) != 0;
}

// "grey, deep or unselected"
bool GreyDeepOrUnselected(const Menuefensterzustand& z) {
    // Hands z.bild on without testing it, so callers check imageFront first, as the Effects rules
    // do by putting img in front of the call.
    return z.depth == 32 || Graustufen256(z.bild) || !z.hasSelection;
}

bool DitherAllowed(const Menuefensterzustand& z) {
    // Includes the imageFront test, so it can be asked for any kind of front window.
    return z.imageFront && z.depth != 1 && !z.hasSelection && z.noMovie;
}

// The condition shared by most alpha items; x is what the single item needs besides, such as an
// alpha channel or a selection. More than one layer rules them out.
bool AlphaBase(const Menuefensterzustand& z, bool x) { return z.imageFront && x && z.noMovie && z.layers <= 1; }

}  // namespace

// Works in three steps: defaults, then the one branch that fits the front window, then the three
// Edit items that sum up copy, paste and clear. A branch therefore needs to name only what differs
// from the defaults, and a window kind without a branch keeps them.
void Editmenueflagssetzen(const Menuefensterzustand& z) {
    const Parameterrec* p = Prefs();
    // 1. Defaults.
    for (SInt16 item : {1, 2, 4}) On(kEdit, item, false);
    for (SInt16 item = 1; item <= 14; ++item) {
        On(kCopy, item, false);
        On(kPaste, item, false);
    }
    On(kClear, 1, false);
    On(kClear, 2, false);
    // The letters F and E move between items. F sits on Find item 1 unless a browser is in front,
    // which gives it to item 4. E goes to Find item 9 when a browser can rename, or to Edit item
    // 12 for an image that is not a movie. Blanking the letters here first keeps two items from
    // holding the same one.
    Key(kFind, 1, 'F');
    Key(kFind, 4, ' ');
    for (SInt16 item : {1, 2, 4, 5, 9}) On(kFind, item, false);
    Key(kFind, 9, ' ');
    On(kEdit, 9, true);
    for (SInt16 item = 11; item <= 19; ++item) On(kEdit, item, false);
    Text(kEdit, 20, p && p->Editshowselectionframe != 0 ? 1255 : 1254);
    Key(kEdit, 12, ' ');
    for (SInt16 item : {22, 23, 24}) On(kEdit, item, false);
    Text(kEdit, 1, 190);
    Text(kEdit, 2, 1078);
    Text(kClear, 1, 595);
    const bool picture = Holds(FourCC("PICT"));
    const bool text = Holds(FourCC("TEXT"));
    // Kept as lengths and not as yes or no, because the browser branch asks for more than 0 bytes
    // while the image branch asks only whether the flavour is there.
    const SInt32 anpa = Length(FourCC("ANPA"));
    const SInt32 exif = Length(FourCC("EXIF"));
    const SInt32 gps = Length(FourCC("GPS "));
    {
        const bool open = G_clipboardrec.Clipfenster != nullptr;
        Text(kEdit, 31, open ? 43 : 42);
        // The clipboard window is refreshed from here, but only when it is open and the scrap
        // count has moved since its last fetch, so an unchanged clipboard costs just the
        // comparison.
        if (open && Prvgetscrapcount() != G_clipboardrec.Clipscrapzaehler) Clipboardfuerfensterholen(true);
    }
    for (SInt16 item : {1, 2, 3, 5, 6, 8, 9}) On(kNavigate, item, false);
    for (SInt16 item : {26, 28, 29, 31}) On(kEdit, item, true);

    bool copy = false, paste = false, clear = false;
    // 2. The front window's rules.
    if (z.layoutFront) {
        // Only clearing is possible in a layout; copy and paste stay false and switch off Edit
        // items 5 and 6 at the end.
        clear = Layoutbildselektiert(z.layout);
        On(kClear, 1, clear);
    } else if (z.browserFront) {
        Browserrec* b = z.browser;
        const bool field = Browsertextfeldvorhanden(b);
        // The field's selection is asked for only if the browser has a text field open.
        const bool textSelection = field && Browsertextfeldselektion(b);
        const bool entries = Browserselektionvorhanden(b) || z.selectedCount > 0;
        // Needs selected text; selected entries alone enable copying and clearing but not this
        // item.
        On(kEdit, 4, textSelection);
        copy = textSelection || entries;
        // Text can be pasted only into an open field, while files on the clipboard can be pasted
        // with or without one.
        paste = (text && field) || Holds(FourCC("FILE"));
        clear = textSelection || entries;
        On(kEdit, 11, Browserhateintraege(b));
        On(kEdit, 14, z.selectedCount >= 1);
        On(kEdit, 16, entries);
        On(kCopy, 1, copy);
        const bool one = z.selectedCount == 1;
        for (SInt16 item : {9, 10, 11}) On(kCopy, item, one);
        if (one) copy = true;
        // These metadata items also raise paste, so that Edit item 6 comes on even when the
        // clipboard holds neither files nor usable text.
        if (entries && anpa > 0) {
            On(kPaste, 13, true);
            paste = true;
        }
        if (entries && (exif > 0 || gps > 0)) {
            On(kPaste, 14, true);
            paste = true;
        }
        On(kPaste, 1, paste);
        On(kClear, 1, clear);
        // Selected text takes precedence over selected entries, so the entry wording appears only
        // when the entries are what would be cleared. Otherwise the default text 595 stands.
        if (!textSelection && entries) Text(kClear, 1, 596);
        Key(kFind, 1, ' ');
        On(kFind, 4, true);
        Key(kFind, 4, 'F');
        On(kFind, 5, true);
        On(kFind, 6, z.selectedCount > 0);
        On(kFind, 7, z.selectedCount > 0);
        // Renaming also needs a volume that is not locked; the letter E is given only along with
        // the enabled item.
        const bool rename = z.selectedCount > 0 && !Browservolumegesperrt(b);
        On(kFind, 9, rename);
        if (rename) Key(kFind, 9, 'E');
        On(kNavigate, 8, false);
        On(kNavigate, 9, false);
    } else if (z.imageFront) {
        // Relies on imageFront implying a non-null bild, which is not tested again.
        const Bildrec& b = *z.bild;
        const bool comment = CommentSelection(&b);
        const SInt32 index = b.Undoindex;
        // Undoindex is the boundary between levels to undo, below it, and levels to redo, from it
        // upwards. With index 2 and 5 levels, undo names level entry 1 and shows (2), and redo
        // names entry 2 and shows (3). The count is held to the size of the array so that neither
        // access runs past it.
        const SInt32 count = std::min<SInt32>(b.Undoanzahl, kUndoebenenanzahl);
        if (index > 0 && index <= count) {
            Meintragtext(kEdit, 1, UndoTitle(190, b.Undoebenen[index - 1].undotext, index));
            // While the text box is open the title is still filled in, but the item stays off. At
            // index 0 there is nothing to undo and the plain default text remains.
            On(kEdit, 1, !z.textBoxOpen);
        }
        if (index >= 0 && index < count) {
            Meintragtext(kEdit, 2, UndoTitle(1078, b.Undoebenen[index].undotext, count - index));
            On(kEdit, 2, !z.textBoxOpen);
        }
        On(kEdit, 4, z.hasSelection || comment);
        copy = true;
        // Clipboard text needs somewhere to go: the open info window or the open text box. A
        // picture needs neither.
        const bool textTarget = text && (b.Bildinfofenster != nullptr || z.textBoxOpen);
        paste = z.noMovie && (picture || textTarget);
        // Frame 0 is not offered for deletion, so the first frame of an animation cannot be
        // removed through these items.
        const bool frameToDelete = z.framesLikeGif && z.currentFrame > 0;
        clear = z.noMovie && (z.hasSelection || comment || frameToDelete);
        On(kEdit, 11, z.noMovie);
        On(kEdit, 12, z.noMovie);
        if (z.noMovie) Key(kEdit, 12, 'E');
        // A stored selection with a width or height of 0 counts as none.
        On(kEdit, 13, z.noMovie && p && p->Editlastselectionw > 0 && p->Editlastselectionh > 0);
        for (SInt16 item : {14, 15, 16, 17, 18}) On(kEdit, item, z.hasSelection);
        On(kEdit, 19, z.noMovie);
        On(kEdit, 22, z.noMovie && !z.hasSelection);
        On(kEdit, 23, z.noMovie && z.hasSelection);
        On(kEdit, 24, true);

        // A movie can be copied without a selection; for other images this item needs a selection
        // or selected comment text.
        On(kCopy, 1, z.hasSelection || comment || !z.noMovie);
        On(kCopy, 2, z.noMovie);
        On(kCopy, 3, z.noMovie);
        On(kCopy, 4, z.hasSelection);
        On(kCopy, 5, b.Exifdaten != nullptr);
        On(kCopy, 6, true);
        On(kCopy, 7, b.Dateivorhanden);
        On(kCopy, 8, b.Dateivorhanden);
        On(kCopy, 9, b.Iptcdaten != nullptr);
        On(kCopy, 12, true);

        On(kPaste, 1, paste);
        On(kPaste, 2, picture);
        On(kPaste, 3, picture && frameToDelete);
        for (SInt16 item = 4; item <= 8; ++item) On(kPaste, item, picture);
        On(kPaste, 10, picture && z.depth == 32 && z.noMovie);
        On(kPaste, 11, picture && z.depth == 32 && z.noMovie);
        On(kPaste, 13, anpa != kScrapAbsent && z.noMovie);

        On(kClear, 1, z.hasSelection || comment || ToolTextSelection(&b));
        On(kClear, 2, frameToDelete);

        On(kFind, 1, z.depth >= 2 && z.noMovie);
        SInt32 images = 0;
        // Counting starts behind the list's first record, and images without a window are left
        // out. Item 2 needs at least two that are open.
        for (Bildrec* i = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; i; i = i->Naechstes)
            if (i->Bildfenster) ++images;
        On(kFind, 2, images >= 2);

        const bool pages = b.Seitenanzahl > 0;
        // The page index starts at 0: with 3 pages and index 2, the item for the next page is off
        // because 2 + 1 is not below 3, and the one for the previous page is on.
        On(kNavigate, 1, pages && b.Seitenindex + 1 < b.Seitenanzahl);
        On(kNavigate, 2, pages && b.Seitenindex > 0);
        On(kNavigate, 3, pages);
        On(kNavigate, 5, b.Dateivorhanden);
        On(kNavigate, 6, b.Dateivorhanden);
    } else if (z.batchFront) {
        On(kEdit, 11, z.batch && z.batch->Quelle.Dateiliste != nullptr);
    } else if (z.listFront) {
        copy = true;
        On(kCopy, 1, true);
    }
    // 3. Closing.
    On(kEdit, 5, copy);
    // Edit items 5 to 7 follow the flags gathered above, so a branch that enables something in the
    // Copy, Paste or Clear submenu has to raise the matching flag too.
    On(kEdit, 6, paste);
    On(kEdit, 7, clear);
    Text(kEdit, 28, p && p->Editgridactive == 1 ? 731 : 730);
}

void Navigationsmenueflagssetzen(const Menuefensterzustand&) {
    // The page and image navigation items are set with the Edit rules above,
    // which run first in every pass (for a browser in front its folder-history
    // items as well).
}

void Bildmenueflagssetzen(const Menuefensterzustand& z) {
    const bool img = z.imageFront;
    // An image of 8 bits or fewer can be adjusted only as a whole: at depth 8 a selection switches
    // these items off, at depth 32 it does not.
    const bool adjust = img && z.framesEditable && (z.depth > 8 || !z.hasSelection) && z.noMovie;
    struct Rule {
        SInt16 item;
        bool on;
    };
    // The browser is asked only when it is in front.
    const bool browserEntries = z.browserFront && Browserhateintraege(z.browser);
    // Each listed item is written in every pass, on or off, so no defaults are needed beforehand.
    // Item 22 is the one with a different rule for a browser, matching the command routine, which
    // sends it to the browser's slide show.
    const Rule rules[] = {
        {1, img && z.notCapture},
        {2, img && z.noMovie},
        {3, img && !z.hasSelection && z.framesEditable && z.noMovie},
        {4, adjust}, {5, adjust}, {6, adjust}, {7, adjust},
        {8, img && !z.hasSelection && z.framesEditable && z.noMovie},
        {9, img && !z.hasSelection && z.framesEditable && z.noMovie},
        {10, img},
        {11, (img && z.noMovie) || z.browserFront},
        {12, img && z.noMovie},
        {13, img && z.depth == 32 && z.noMovie},
        {14, img && z.noMovie && !z.hasSelection},
        {15, img && z.noMovie && !z.hasSelection},
        {16, img && z.framesEditable && z.noMovie},
        {17, img && z.framesEditable && z.noMovie && z.depth == 32},
        {19, img && z.noMovie},
        {20, img && z.noMovie},
        {22, img ? (z.notCapture && !z.hasSelection) : browserEntries},
        {24, img && z.notCapture && !z.singleImage && !z.hasSelection},
        {26, img && z.notCapture},
    };
    for (const Rule& r : rules) On(kImage, r.item, r.on);
    SInt16 text = 991;
    // For a browser the wording tells whether the show would cover the selected entries (992) or
    // is offered with none selected (993).
    if (!img && z.browserFront) text = z.selectedCount > 0 ? 992 : 993;
    Text(kImage, 22, text);
}

void Bilduntermenueflagssetzen(const Menuefensterzustand& z) {
    const Parameterrec* p = Prefs();
    // Rotate: the command keys' modifiers, then the items.
    if (MenuRef rotate = GetMenuHandle(kRotate)) {
        const bool swap = p && p->Editswaprotateshortcuts != 0;
        // The two items swap their modifiers together, so one has Shift and the other has none in
        // either setting. Without the setting, Shift belongs to item 1, the right turn.
        SetMenuItemModifiers(rotate, 1, swap ? kMenuNoModifiers : kMenuShiftModifier);
        SetMenuItemModifiers(rotate, 2, swap ? kMenuShiftModifier : kMenuNoModifiers);
    }
    if (z.browserFront) {
        // Items 1 to 3 are the turns a browser can carry out on its entries; 4 to 8 need an image
        // to work on.
        for (SInt16 item = 1; item <= 3; ++item) On(kRotate, item, z.selectedCount > 0);
        for (SInt16 item = 4; item <= 8; ++item) On(kRotate, item, false);
    }
    // The rules below read z.bild, so they must not run without an image. Only the title of size
    // item 6 is reset, since it may still show the measurements of an earlier image.
    if (!z.imageFront) {
        Text(kSize, 6, 1266);
        return;
    }
    // Quarter and half turns and mirroring accept a rectangular selection, but not one of another
    // shape.
    const bool plain = !z.hasSelection || z.rectangularSelection;
    On(kInvert, 1, z.noMovie);
    for (SInt16 item : {2, 3, 4}) On(kInvert, item, !z.hasSelection && z.depth == 32 && z.noMovie);
    On(kInvert, 5, !z.hasSelection && z.noMovie && z.frameCount > 1 && z.framesLikeGif);
    On(kInvert, 6, !z.hasSelection && z.noMovie && z.depth <= 8);
    On(kInvert, 7, !z.hasSelection && z.noMovie && z.hasAlpha);

    for (SInt16 item : {1, 2, 3}) On(kRotate, item, plain);
    for (SInt16 item : {4, 5, 8}) On(kRotate, item, !z.hasSelection);
    // These are the two line modes with a live preview; unlike items 4 and 5 they also need a
    // depth of at least 8.
    for (SInt16 item : {6, 7}) On(kRotate, item, !z.hasSelection && z.depth >= 8);

    // Sets or removes all five marks, so the mark of the previous mode goes away when the mode
    // changes.
    for (SInt16 item = 1; item <= 5; ++item) Meintraghaekchen(kColourMode, item, z.bild->Farbmodus == item);

    On(kMirror, 1, plain);
    On(kMirror, 2, plain);

    if (MenuRef zoom = GetMenuHandle(kZoom)) {
        SInt16 checked = 0;
        Menueaktualisieren(z.bild, zoom, checked);
    }

    for (SInt16 item = 1; item <= 5; ++item) On(kSize, item, !z.hasSelection);
    const Bildrec& b = *z.bild;
    // Item 6 makes sense only when the image is shown at another size than its own, so a zoom of
    // 1.0 both ways switches it off. The title gives the resulting size, rounded to the nearest
    // pixel: 801 by 600 at 0.5 reads (401x300).
    if ((b.Zoomfaktorx != 1.0 || b.Zoomfaktory != 1.0) && !z.hasSelection) {
        Str255 text = pv::shell::MenuMessage(1266);
        text.append(" (");
        text.append(std::to_string(std::lround(double(b.Bildbreite) * b.Zoomfaktorx)));
        text.append("x");
        text.append(std::to_string(std::lround(double(b.Bildhoehe) * b.Zoomfaktory)));
        text.append(")");
        Meintragtext(kSize, 6, text);
        On(kSize, 6, true);
    } else {
        Text(kSize, 6, 1266);
        On(kSize, 6, false);
    }

    On(kDither, 1, DitherAllowed(z));
    On(kDither, 2, DitherAllowed(z));
    // The one dither item that a selection does not switch off.
    On(kDither, 4, z.depth != 1 && z.noMovie);
    for (SInt16 item : {6, 8, 9, 10}) On(kDither, item, DitherAllowed(z));
}

void Effektfarbmenueflagssetzen(const Menuefensterzustand& z) {
    const bool img = z.imageFront;
    // The img test has to stand first, because the helper passes z.bild on.
    const bool gdu = img && GreyDeepOrUnselected(z) && z.noMovie;
    const bool deep = img && z.noMovie && z.depth == 32;
    // Counted whatever window is in front, so Effects items 18 and 32 can be on while a browser is
    // in front, as long as two images are open.
    SInt32 images = 0;
    for (Bildrec* i = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; i; i = i->Naechstes)
        if (i->Bildfenster) ++images;
    struct Rule {
        SInt16 item;
        bool on;
    };
    // Written before the return for other windows, so the image items are switched off when no
    // image is in front.
    const Rule effects[] = {
        // The filter-matrix, colour-space and image-shift submenus act on
        // an image in front only.
        {1, img && z.noMovie},
        {2, img && z.noMovie},
        {24, img && z.noMovie},
        {3, img && z.depth != 1 && z.noMovie},
        {4, gdu},
        {5, deep && !z.hasSelection},
        {6, gdu},
        {7, DitherAllowed(z)},
        {8, gdu},
        {9, DitherAllowed(z)},
        {10, DitherAllowed(z)},
        {11, img && !z.hasSelection && z.noMovie && (z.depth == 32 || Graustufen256(z.bild))},
        {12, deep && !z.hasSelection},
        {13, deep},
        {14, deep && !z.hasSelection},
        {15, deep && !z.hasSelection},
        {16, deep && !z.hasSelection},
        {17, deep},
        {18, images > 1},
        {19, deep && !z.hasSelection},
        {21, img && !z.hasSelection && z.noMovie},
        {22, img && !z.hasSelection && z.noMovie && Gsingleimageeffekthdl != nullptr},
        {26, img && z.noMovie},
        {27, img && z.noMovie},
        {30, img && !z.hasSelection && z.noMovie},
        {32, images >= 2},
    };
    for (const Rule& r : effects) On(kEffects, r.item, r.on);

    // The Colors rules read the image's palette and depth; with another window in front that menu
    // is left as it was.
    if (!img) return;
    const Parameterrec* p = Prefs();
    const SInt32 depth = z.depth;
    const bool free = !z.hasSelection && z.singleImage;
    // Item 1 carries the submenu of depths only for images deeper than 8 bits; otherwise it is set
    // to 0.
    Menueintraguntermenuesetzen(kColors, 1, depth > 8 ? kDeepDepths : 0);
    for (SInt16 item : {2, 3, 4}) On(kColors, item, depth <= 8);
    Meintraghaekchen(kColors, 5, p && p->Editditherduringcolordepthchange != 0);
    for (SInt16 item : {7, 8, 9}) On(kColors, item, depth <= 8);
    bool systemPalette = depth <= 8;
    // Only images of up to 8 bits are looked up, which keeps the index within 256 colours: depth 1
    // reads entry 1 as the last colour, depth 8 entry 255. A palette that already runs from white
    // to black switches item 10 off; one matching end is not enough.
    if (systemPalette) {
        const RGBColor& first = z.bild->Bildpalette[0];
        const RGBColor& last = z.bild->Bildpalette[(1 << depth) - 1];
        // Only the high byte of each 16-bit component counts, so 0xFF00 is white as much as
        // 0xFFFF.
        const bool white = (first.red >> 8) == 255 && (first.green >> 8) == 255 && (first.blue >> 8) == 255;
        const bool black = (last.red >> 8) == 0 && (last.green >> 8) == 0 && (last.blue >> 8) == 0;
        if (white && black) systemPalette = false;
    }
    On(kColors, 10, systemPalette);
    On(kColors, 11, depth > 1);
    On(kColors, 13, free);
    for (SInt16 item = 14; item <= 19; ++item) {
        // Items 14 to 19 stand for 1, 2, 4, 8, 16 and 32 bits; item 17 gives 1 << 3, which is 8.
        const SInt32 itemDepth = 1 << (item - 14);
        // The depth the image already has is switched off for 1, 16 and 32 bits, but items 15 to
        // 17 stay available: an image of 8 bits can be converted to 8 bits again.
        On(kColors, item, (depth != itemDepth || (item >= 15 && item <= 17)) && free);
        Meintraghaekchen(kColors, item, depth == itemDepth);
    }
    On(kColors, 20, free);
    for (SInt16 item : {22, 24, 26}) On(kColors, item, free && depth > 1);
}

void Alphakanalmenueflagssetzen(const Menuefensterzustand& z) {
    const bool img = z.imageFront;
    On(kAlpha, 1, AlphaBase(z, z.hasAlpha));
    On(kAlpha, 2, img && z.noMovie && z.layers <= 1);
    On(kAlpha, 3, AlphaBase(z, z.hasAlpha));
    // The img test comes first because the transparency is read from z.bild.
    On(kAlpha, 4, img && z.bild->Transparenzaktiv && z.noMovie && z.layers <= 1);
    On(kAlpha, 5, AlphaBase(z, z.hasSelection));
    for (SInt16 item : {7, 8, 10}) On(kAlpha, item, AlphaBase(z, z.hasAlpha));
    On(kAlpha, 12, img && !z.hasSelection && z.noMovie && z.hasAlpha);
    On(kAlpha, 14, img && z.noMovie && z.layers > 1);
    // The path items are rebuilt from scratch: items are deleted from the end down to the 14 fixed
    // ones, then a separator becomes item 15 and the paths follow from 16. Deleting happens for
    // other windows too, so paths of an earlier image do not linger.
    if (MenuRef alpha = GetMenuHandle(kAlpha)) {
        while (CountMenuItems(alpha) > kLastFixedAlphaItem) DeleteMenuItem(alpha, CountMenuItems(alpha));
        if (img && z.bild->Pfadanzahl > 0) {
            AppendMenuItemText(alpha, Str255("-"));
            // Held to the size of the Pfade array, whatever the count says.
            const SInt32 paths = std::min<SInt32>(z.bild->Pfadanzahl, kPfademaxanzahl);
            for (SInt32 i = 0; i < paths; ++i) {
                Str255 text = pv::shell::MenuMessage(1261);
                // The name is a Pascal string in a handle: the first byte is the length, the
                // characters follow without a terminator. A null or emptied handle leaves just the
                // general text.
                if (Handle name = z.bild->Pfade[i].name; name && *name) {
                    const UInt8* bytes = reinterpret_cast<const UInt8*>(*name);
                    text.append(" \"");
                    text.append(std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]));
                    text.append("\"");
                }
                // An ordinary menu text: metacharacters in the name take effect.
                AppendMenu(alpha, text);
            }
        }
    }
    Text(kAlpha, 1, 466);
    // Item 2 adds or removes the channel, so its wording depends on whether there is one; without
    // an image it takes the wording for none.
    Text(kAlpha, 2, img && z.hasAlpha ? 472 : 473);
    Text(kAlpha, 3, 490);

    const bool base = img && !z.hasSelection && z.noMovie;
    for (SInt16 item : {14, 15, 16}) On(kChannels, item, base);
    On(kChannels, 1, base && z.depth == 32);
    On(kChannels, 2, base && z.depth == 32);
    // Possible in two cases: a 32-bit image in mode 4, or an image that belongs to a split set,
    // whatever its depth.
    On(kChannels, 3, base && ((z.depth == 32 && z.bild->Farbmodus == 4) || z.bild->Splitsetnummer != 0));
    for (SInt16 item : {4, 5, 6, 8, 10}) On(kChannels, item, base && z.depth == 32 && z.bild->Farbmodus == 4);
    // Leaves out the shared base condition because movies and capture windows are welcome here; a
    // still image needs more than one frame.
    On(kChannels, 12, img && !z.hasSelection && (z.frameCount > 1 || !z.noMovie || !z.notCapture));
    On(kChannels, 18, base && z.depth == 32);
    On(kChannels, 20, base && z.frameCount > 1 && z.framesLikeGif);
}

void Scannenmenueflagssetzen(const Menuefensterzustand&) {
    for (SInt16 item : {1, 2, 3, 5, 6}) On(kAcquire, item, true);
    Key(kAcquire, 1, 'T');
    // The menu may end after its six fixed items, and then no key is set for item 8.
    if (MenuRef acquire = GetMenuHandle(kAcquire); acquire && CountMenuItems(acquire) > 6) Key(kAcquire, 8, '9');
}

void Utilitymenueflagssetzen(const Menuefensterzustand& z, bool fileListItem) {
    // Called in two ways: with fileListItem only item 3 is set, without it the items that depend
    // on the image. One call does not do the work of the other.
    if (fileListItem) {
        On(kUtilities, 3, G_listerec.Listefenster == nullptr && G_anfdateiptr != nullptr);
        return;
    }
    const bool base = z.imageFront && !z.hasSelection && z.noMovie;
    On(kUtilities, 2, z.imageFront);  // the display-size (zoom) submenu
    On(kUtilities, 6, base);
    const bool learn = base && z.depth == 32;
    // The table begins with a 32-bit count. The handle, its data and a size of at least 4 bytes
    // are checked before that count is read; a table with a count of 0 is treated like none.
    const bool table = learn && G_badpixelhdl && *G_badpixelhdl && GetHandleSize(G_badpixelhdl) >= 4 &&
                       *reinterpret_cast<const SInt32*>(*G_badpixelhdl) > 0;
    On(kUtilities, 8, learn);
    On(kUtilities, 9, table);
    On(kUtilities, 10, learn);
    On(kUtilities, 11, table);
}

void Gpsmenueflagssetzen(const Menuefensterzustand& z) {
    // Needs both the track data and at least one point counted.
    const bool kTrackLoaded = G_gpxptr && G_gpxcount >= 1;
    // A browser's one selected entry whose position is known (its map
    // badge), or the front image's EXIF position.
    bool position = false;
    if (z.browserFront) {
        // With several entries selected the position stays false, because the items for a single
        // place would not know which one to take. The walk ends at the first marked entry.
        if (z.browser && z.selectedCount == 1)
            for (const Browserdateirec* e = z.browser->Dateieintraege; e; e = e->Naechster)
                if (e->Markiert) {
                    position = e->Hatgps != 0;
                    break;
                }
    } else {
        position = z.imageFront && GpsPosition(z.bild);
    }
    for (SInt16 item : {1, 2, 3}) On(kGps, item, position);
    // Unlike items 1 to 3 these do not ask for a known position.
    for (SInt16 item : {4, 5, 6}) On(kGps, item, z.imageFront || (z.browserFront && z.selectedCount > 0));
    On(kGps, 8, true);
    On(kGps, 9, true);
    On(kGps, 10, z.browserFront && kTrackLoaded);
    On(kGps, 11, kTrackLoaded);
    // In a browser any selection is enough, with or without positions; a front image must have a
    // position of its own.
    On(kGps, 13, (z.browserFront && z.selectedCount > 0) || (!z.browserFront && position));
    On(kGps, 15, z.browserFront && z.selectedCount > 0);
}
