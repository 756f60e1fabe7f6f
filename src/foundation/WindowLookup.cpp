/*
 * Finds the record behind a window by walking linked record lists from their global heads, or by
 * comparing with the global records of the single windows. The list finders share one walk and
 * differ only in the test they hand it, so the first match in list order wins. Nothing is cached:
 * each question walks the list anew and sees its present state. The finders change no record; only
 * the reset at the end writes to the globals.
 */
#include "foundation/RecordLink.h"
#include "foundation/WindowLookup.h"

#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"
#include "records/SlideshowRecords.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"

namespace {

// The first record after a list's dummy head (nil for an empty list or a
// missing head).
template <typename Rec>
Rec* Ersterdatensatz(Rec* kopf) {
    return kopf ? Naechsterverweis(*kopf) : nullptr;
}

// Walks the list behind `kopf` to the first record that `passt` accepts;
// nil when none does.
template <typename Rec, typename Test>
Rec* Listedurchsuchen(Rec* kopf, Test passt) {
    // The walk starts behind the head, so the test sees only real records, and an empty list or a
    // nil head ends it at once.
    for (Rec* rec = Ersterdatensatz(kopf); rec; rec = Naechsterverweis(*rec)) {
        if (passt(*rec)) return rec;
    }
    return nullptr;
}

}  // namespace

bool Isteseinbildfenster(Bildrec* bild, WindowRef window) {
    // An image whose own window is nil is refused even if one of its palettes would match. Nil
    // palette fields need no test of their own below, because the window is known to be non-nil
    // from here on.
    if (!bild || !window || !bild->Bildfenster) return false;
    const WindowRef fenster[] = {
        bild->Bildfenster,        bild->Werkzeugfenster,    bild->Farbenfenster, bild->Musterauswahlfenster,
        bild->Bildinfofenster,    bild->Koordinatenfenster, bild->Referenzfenster, bild->Detailfenster,
        bild->Layerfenster,       bild->Filmfenster,
    };
    for (WindowRef f : fenster) {
        if (f == window) return true;
    }
    return false;
}

bool Bildfenstersuchen(Bildrec*& bild, WindowRef window) {
    // This has to stand before the nil test, since a caller with a nil window gets this record
    // along with the answer false. The walk below overwrites it, so a window that no image owns
    // leaves nil instead.
    bild = Ersterdatensatz(G_anfbildptr);
    if (!window) return false;
    bild = Listedurchsuchen(G_anfbildptr, [window](Bildrec& b) { return Isteseinbildfenster(&b, window); });
    return bild != nullptr;
}

bool Browsersuchen(Browserrec*& browser, WindowRef window) {
    browser = nullptr;
    // The replacement may itself be nil when no non-floating window is open, so the nil test has
    // to follow it.
    if (window && window == FrontWindow()) window = FrontNonFloatingWindow();
    if (!window) return false;
    const WindowRef keyword = G_keywordwindowrec.Keywordfenster;
    // The keyword comparison does not depend on the record, so for that palette the walk stops at
    // the first browser; with an empty list even the palette finds nothing.
    browser = Listedurchsuchen(G_anfbrowserptr, [window, keyword](Browserrec& b) {
        return window == b.Browserfenster || (b.Subfenster && window == b.Subfenster) ||
               (b.Iptcfenster && window == b.Iptcfenster) || (keyword && window == keyword);
    });
    return browser != nullptr;
}

// A nil window matches no record here: a record under construction may
// still have a nil window, and "no window" is not one of its windows.
bool Layoutfenstersuchen(Layoutrec*& layout, WindowRef window) {
    layout = nullptr;
    if (!window) return false;
    layout = Listedurchsuchen(G_anflayoutptr, [window](Layoutrec& l) { return l.Layoutfenster == window; });
    return layout != nullptr;
}

bool Storyboardsuchen(Storyboardrec*& storyboard, WindowRef window) {
    storyboard = nullptr;
    if (!window) return false;
    storyboard =
        Listedurchsuchen(G_anfstoryboardptr, [window](Storyboardrec& s) { return s.Storyboardfenster == window; });
    return storyboard != nullptr;
}

bool Mfsuchen(Mfrec*& mf, WindowRef window) {
    mf = nullptr;
    if (!window) return false;
    // A dialog is its own window (GetDialogWindow answers the dialog itself).
    mf = Listedurchsuchen(G_anfmfptr, [window](Mfrec& m) { return m.Dialog == window; });
    return mf != nullptr;
}

bool Listefenstersuchen(WindowRef window) {
    return G_listerec.Listefenster && G_listerec.Listefenster == window;
}

bool Clipboardfenstersuchen(WindowRef window) {
    return G_clipboardrec.Clipfenster && G_clipboardrec.Clipfenster == window;
}

bool Slideshowfenstersuchen(WindowRef window) {
    // With the window known to be non-nil, a nil tool window cannot match by accident.
    if (!window || !G_slideshowrec.Showfenster) return false;
    return window == G_slideshowrec.Showfenster || window == G_slideshowrec.Toolfenster;
}

namespace pv::ui::detail {

void ResetWindowRecords() {
    // Cutting the head's link is enough to empty a list; the records behind it keep their links to
    // one another.
    if (G_anfbildptr) G_anfbildptr->Naechstes = nullptr;
    if (G_anfbrowserptr) G_anfbrowserptr->Naechstes = nullptr;
    if (G_anflayoutptr) G_anflayoutptr->Naechstes = nullptr;
    if (G_anfstoryboardptr) G_anfstoryboardptr->Naechstes = nullptr;
    if (G_anfmfptr) G_anfmfptr->Mfnaechster = nullptr;
    G_listerec = Listefensterrec{};
    G_clipboardrec = Clipboardfensterrec{};
    G_slideshowrec = Slideshowrec{};
    G_keywordwindowrec = Keywordfensterrec{};
}

}  // namespace pv::ui::detail
