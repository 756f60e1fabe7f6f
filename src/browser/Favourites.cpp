// The favourite folders under the folder tree: one list for the whole
// application (G_folderptr), drawn, added to, removed from and scrolled in
// each browser window.
#include "browser/Favourites.h"

#include <algorithm>

#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/FolderTree.h"
#include "browser/IconPreviews.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

constexpr SInt16 kFavouritesTexts = 31098;  // own texts of the panes (STR#)
constexpr SInt16 kFavouritesFull = 1;
constexpr SInt16 kFolderIcon = -3999;

SInt32 FavouritesRow(Browserrec* b) {
    SInt32 grundlinie = 0;
    // At least 1, because the row tops are multiples of this height: with 0 all rows would fall on
    // one line and `Redrawfavorites` would not reach the bottom of the area.
    return std::max<SInt32>(1, Blistehoehe(b, grundlinie));
}

// The folder a favourite resolves to: its place and own directory id.
bool FavouritesResolve(SInt32 i, FSSpec& spec, SInt32& dirid) {
    // False for an index outside the list, an empty slot, or an alias whose folder cannot be
    // found. The FSSpec holds only the parent's id, so the folder's own id needs a second lookup.
    Folderrec* f = G_folderptr;
    if (!f || i < 0 || i >= f->Favoritecount || !f->Favoritebrowseritems[i]) return false;
    if (Getaliasspecrec(f->Favoritebrowseritems[i], spec) != noErr) return false;
    return Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, dirid) == noErr;
}

// Compares volume and directory id, not names, so a folder is recognised even if it was renamed. A
// favourite that does not resolve matches nothing.
bool FavouritesHolds(SInt16 volume, SInt32 dirid) {
    const SInt32 n = G_folderptr ? G_folderptr->Favoritecount : 0;
    for (SInt32 i = 0; i < n; ++i) {
        FSSpec spec{};
        SInt32 id = 0;
        if (FavouritesResolve(i, spec, id) && spec.vRefNum == volume && id == dirid) return true;
    }
    return false;
}

// A 21st favourite is refused with a message.
bool FavouritesRoom() {
    Folderrec* f = G_folderptr;
    if (!f) return false;
    // Callers look for a duplicate first, so adding a folder that is already in a full list stays
    // silent instead of showing this message.
    if (f->Favoritecount >= 0 && f->Favoritecount < kFavouritesMax) return true;
    Str255 text;
    PVGetIndString(text, kFavouritesTexts, kFavouritesFull);
    Mystandardalert(text, Str255(), Str255("OK"), Str255(), Str255(), 1);
    return false;
}

// The caller must have had true from `FavouritesRoom`: the slot just past the last favourite is
// written without another check.
void FavouritesAdd(Browserrec* b, const FSSpec& ordner) {
    Folderrec* f = G_folderptr;
    // A reference into the array, so the new alias lands directly in the slot. A handle still
    // there is released first.
    AliasHandle& platz = f->Favoritebrowseritems[f->Favoritecount];
    if (platz) DisposeHandle(reinterpret_cast<Handle>(platz));
    platz = nullptr;
    if (Newaliasfuerordner(ordner, platz) != noErr || !platz) return;
    // Counted only once the alias exists, so a failure leaves the list as long as it was.
    ++f->Favoritecount;
    // Before the redraw, because the area may grow to hold the new row.
    Favoritenhoeheanpassen(b);
    Redrawfavorites(b);
}

// Draws favourite i in row r of the area (the row erased first).
void FavouritesDrawRow(Browserrec* b, const Rect& area, SInt32 i, bool hervorgehoben) {
    Folderrec* f = G_folderptr;
    const SInt32 zeile = FavouritesRow(b), r = i - b->Erstesfavorit;
    // With `area.top` 100, a row height of 18 and the first visible favourite 3, favourite 5 is
    // row 2 and starts at 100 + 2 + 2 * 18 = 138.
    const SInt32 top = area.top + 2 + r * zeile;
    FSSpec spec{};
    SInt32 dirid = 0;
    const bool aufgeloest = f->Favoritebrowseritems[i] && Getaliasspecrec(f->Favoritebrowseritems[i], spec) == noErr;
    f->Favoritebrowseritemspecs[i] = spec;
    // A favourite whose folder is missing still takes its row under this name, so rows and indexes
    // keep matching.
    Str255 name("unresolved");
    if (aufgeloest) {
        Getspecdirid(Str255(spec.name), spec.parID, spec.vRefNum, dirid);
        HFSUniStr255 lang{};
        SInt32 gibt = 0;
        Str255 puffer;
        PrvGetLongNameUTF8(spec, lang, gibt, puffer.data);
        // Falls back to the name in the FSSpec when no long name is delivered.
        name = gibt ? puffer : Str255(spec.name);
    }
    const bool eigener = aufgeloest && spec.vRefNum == b->Ordnervol && dirid == b->Ordnerid;
    const Rect text{SInt16(top), SInt16(area.left + 20), SInt16(top + zeile), SInt16(area.right - 1)};
    Browsersetfontandsize();
    PrvDrawUTF8StringTruncated(name, &text, teFlushLeft);
    const Rect icon{SInt16(top), 2, SInt16(top + 16), 18};
    Browsericonausgeben(kFolderIcon, icon, eigener);
    // The folder the browser shows and a highlighted row look alike. One condition covers both,
    // because inverting twice would cancel out.
    if (eigener || hervorgehoben) InvertRect(&text);
}

}  // namespace

namespace {

// Draws into the favourites area of the window clipped to `clip` (made from
// the area), then restores the whole window's clip, the colours and the port.
template <typename Zeichnen>
void FavouritesPaint(Browserrec* b, Rect (*clip)(const Rect&), Zeichnen zeichnen) {
    // Without a window, a favourites list or a visible area nothing is drawn, so callers need not
    // check these first.
    if (!b || !b->Browserfenster || !G_folderptr) return;
    Rect area{};
    Favoriterectholen(b, area);
    if (EmptyRect(&area)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    const Rect c = clip(area);
    ClipRect(&c);
    Browserlisteundtextfarbesetzen();
    zeichnen(area, c);
    Rect ganz{};
    GetWindowPortBounds(b->Browserfenster, &ganz);
    // Still in the window's port: `ClipRect` acts on the current port, so clip and colours must be
    // restored before `SetPort` returns to the old one.
    ClipRect(&ganz);
    Browserhintergrundundtextfarbesetzen();
    SetPort(alt);
}

// The full redraw reaches 2 pixels above the area, so that strip is erased along with it; the
// inset one keeps the drawing of a single row 2 pixels away from the border.
Rect FavouritesWithEdge(const Rect& area) { return Rect{SInt16(area.top - 2), area.left, area.bottom, area.right}; }
Rect FavouritesInset(const Rect& area) {
    Rect r = area;
    InsetRect(&r, 2, 2);
    return r;
}

}  // namespace

void Redrawfavorites(Browserrec* b) {
    FavouritesPaint(b, FavouritesWithEdge, [&](const Rect& area, const Rect& grund) {
        Browserlisteeraserect(grund, false);
        const SInt32 zeile = FavouritesRow(b);
        for (SInt32 i = std::max<SInt32>(0, b->Erstesfavorit); i < G_folderptr->Favoritecount; ++i) {
            // Stops at the first row that starts below the area; a row only partly visible is
            // still drawn and cut by the clip. For an area from 100 to 160 and 18-pixel rows, the
            // tops 102, 120, 138 and 156 are drawn and 174 ends the loop.
            if (area.top + 2 + (i - b->Erstesfavorit) * zeile > area.bottom) break;
            FavouritesDrawRow(b, area, i, false);
        }
    });
}

void Redrawonefavorite(Browserrec* b, SInt32 index, bool hervorgehoben) {
    if (!G_folderptr || index < 0 || index >= G_folderptr->Favoritecount) return;
    FavouritesPaint(b, FavouritesInset, [&](const Rect& area, const Rect&) {
        const SInt32 zeile = FavouritesRow(b), top = area.top + 2 + (index - b->Erstesfavorit) * zeile;
        const Rect reihe{SInt16(top), area.left, SInt16(top + zeile), area.right};
        // Erases just this row, so the others keep their pixels. A row scrolled out of sight falls
        // outside the clip and changes nothing.
        Browserlisteeraserect(reihe, false);
        FavouritesDrawRow(b, area, index, hervorgehoben);
    });
}

void Browseraddfoldertofav(Browserrec* b) {
    if (!b || !G_folderptr || FavouritesHolds(b->Ordnervol, b->Ordnerid)) return;
    Str63 name;
    SInt32 eltern = 0;
    // An FSSpec names a folder by its parent's id and its own name, while the browser keeps the
    // folder's own id, so both are looked up here.
    if (Getparentdiridandcurname(b->Ordnervol, b->Ordnerid, eltern, name) != noErr) return;
    if (!FavouritesRoom()) return;
    FSSpec ordner{};
    ordner.vRefNum = b->Ordnervol;
    ordner.parID = eltern;
    ordner.name = Str63(Str255(name));
    FavouritesAdd(b, ordner);
}

// `b` may be null: the folder then joins the list, and the height adjustment and redraw return
// without doing anything.
void Browseraddfavspec(Browserrec* b, const FSSpec& ordner) {
    if (!G_folderptr || !Isfolder(ordner)) return;
    SInt32 dirid = 0;
    if (Getspecdirid(Str255(ordner.name), ordner.parID, ordner.vRefNum, dirid) != noErr) return;
    if (FavouritesHolds(ordner.vRefNum, dirid) || !FavouritesRoom()) return;
    FavouritesAdd(b, ordner);
}

void Browserremovefav(Browserrec* b, SInt32 index) {
    Folderrec* f = G_folderptr;
    if (!f || index < 0 || index >= f->Favoritecount) return;
    // The list owns its alias handles, so the removed one is released before its slot is
    // overwritten.
    if (f->Favoritebrowseritems[index]) DisposeHandle(reinterpret_cast<Handle>(f->Favoritebrowseritems[index]));
    // Moves the later entries down, aliases and places in step. Removing index 1 of 4 moves 2 to 1
    // and 3 to 2, and slot 3 is cleared below.
    for (SInt32 i = index; i + 1 < f->Favoritecount; ++i) {
        f->Favoritebrowseritems[i] = f->Favoritebrowseritems[i + 1];
        f->Favoritebrowseritemspecs[i] = f->Favoritebrowseritemspecs[i + 1];
    }
    --f->Favoritecount;
    // The handle from this slot now belongs to the slot before it. Left here, it would be disposed
    // of by the next `FavouritesAdd` while still in use.
    f->Favoritebrowseritems[f->Favoritecount] = nullptr;
    f->Favoritebrowseritemspecs[f->Favoritecount] = FSSpec{};
    Redrawfavorites(b);
}

void Browserfavscrollen(Browserrec* b, SInt32 delta) {
    if (!b || !b->Favoritenscrollbar) return;
    const SInt32 maximum = GetControl32BitMaximum(b->Favoritenscrollbar);
    // Already at the end in the wanted direction: returning here avoids a needless redraw.
    if ((b->Erstesfavorit <= 0 && delta < 0) || (b->Erstesfavorit >= maximum && delta > 0)) return;
    // A step that is too large stops at the end: from 3 by 5 with a maximum of 6 gives 6.
    b->Erstesfavorit = std::clamp<SInt32>(b->Erstesfavorit + delta, 0, maximum);
    SetControl32BitValue(b->Favoritenscrollbar, b->Erstesfavorit);
    Redrawfavorites(b);
    if (b->Browserfenster) PrvFlushWindow(b->Browserfenster);
}

namespace pv::browser {
// The height the favourites need, leaving the list above at least 50 pixels. With height 60, list
// 200 and rows of 18: 3 favourites need 54, so 60 stays; 5 need 90, which is returned; 12 need
// 216, which would leave the list 44, so the result is 260 - 50 = 210.
SInt32 Favoritenhoeheberechnen(SInt32 hoehe, SInt32 liste, SInt32 zeile, SInt32 anzahl) {
    const SInt32 noetig = zeile * anzahl;
    if (hoehe >= noetig) return hoehe;
    if (hoehe + liste - noetig < 50) return hoehe + liste - 50;
    return noetig;
}
}  // namespace pv::browser

void Favoritenhoeheanpassen(Browserrec* b) {
    if (!b || !b->Browserfenster || !G_folderptr) return;
    Rect liste{};
    Listerectholen(b, liste);
    const SInt32 neu = pv::browser::Favoritenhoeheberechnen(b->Favoritenhoehe, liste.bottom - liste.top,
                                                            FavouritesRow(b), G_folderptr->Favoritecount);
    // Without a change there is no new layout, no write to the settings and no repaint.
    if (neu == b->Favoritenhoehe) return;
    // Set before the controls are moved, since the layout depends on it; the scroll offsets are
    // checked after that, against the new sizes. The whole window is invalidated because the list
    // changes its height as well.
    b->Favoritenhoehe = neu;
    if (G_origingParameterPtr) G_origingParameterPtr->Browserfavoritedefault = neu;
    Browsercontrolsverschieben(b);
    Browseroffsetsueberpruefen(b);
    Invalfenster(b->Browserfenster);
}
