/*
 * Turns Carbon wheel and text-input events into scrolling, zooming, slider moves and edits for
 * image, browser, slideshow and palette windows. Each wheel handler starts with Radlesen, and
 * those that care where the mouse is convert the global point with Lokal and compare it with pane
 * rectangles in the same window's coordinates. They return the status of that read and do not call
 * the next handler. The text handlers read the typed units with Textlesen, act on a few keys and
 * hand the rest to CallNextEventHandler. The record a handler works on arrives as userData or lies
 * in a global, and is checked before use because its window may be gone.
 */
#include "shell/WheelAndTextInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "records/BatchRecords.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvMemory.h"
#include "browser/BigPreview.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserSelection.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "browser/InPlaceField.h"
#include "browser/SpotlightSearch.h"
#include "records/BrowserRecords.h"
#include "metadata/KeywordPalette.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "slideshow/SlideshowDisplay.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowToolWindow.h"
#include "slideshow/StoryboardWindow.h"
#include "tools/ImageInfoPalette.h"
#include "tools/TextTool.h"
#include "tools/ToolBox.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"
#include "windows/ImageDrawing.h"
#include "windows/ResourceCopies.h"
#include "windows/WindowTitles.h"
#include "windows/Zoom.h"
#include "tools/Selection.h"

namespace {

// Enter on the keypad (3) and Return (13) are different characters, and the image's text tool
// relies on that: Enter finishes the text while Return adds a line.
constexpr UniChar kEnter = 3, kTab = 9, kZeilenvorschub = 10, kZeilenende = 13, kEscape = 27, kDoppelpunkt = 58;
// Virtual key code of Escape, which Tasteintextfeld takes beside the character.
constexpr SInt16 kEscapetastencode = 53;
constexpr SInt32 kInfotextseite = 5;  // the information palette's text page

// The wheel event's parameters. The axis counts as vertical when it cannot be
// read; the status is that of reading the location, which every wheel
// handler returns, so every wheel event it gets is consumed.
struct Rad {
    bool vertikal = true;
    SInt32 delta = 0;
    Point ort{};
    OSStatus status = noErr;
};

// Reads axis, delta and location separately, so one missing parameter does not spoil the others. A
// missing axis leaves the vertical default and a missing delta gives 0, but a missing location
// makes the whole event fail through status.
Rad Radlesen(EventRef event) {
    Rad r;
    UInt16 achse = kEventMouseWheelAxisY;
    if (GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof achse, nullptr,
                          &achse) == noErr)
        r.vertikal = achse == kEventMouseWheelAxisY;
    if (GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof r.delta, nullptr,
                          &r.delta) != noErr)
        r.delta = 0;
    r.status = GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof r.ort, nullptr, &r.ort);
    if (r.status != noErr) r.delta = 0;  // without a place the wheel moves nothing
    return r;
}

bool Offen(WindowRef window) { return window && IsValidWindowPtr(window); }

// The global point in the window's coordinates (the current port is kept).
Point Lokal(WindowRef window, Point global) {
    if (!Offen(window)) return global;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(window);
    GlobalToLocal(&global);
    SetPort(alt);
    return global;
}

// A scroll bar's new value: value − delta, not below 0 nor above its maximum.
SInt32 Schieberwert(ControlRef bar, SInt32 delta) {
    // A positive delta lowers the value. With a maximum of 12, value 10 and delta 3 give 7, delta
    // 15 gives -5 and so 0, and delta -5 gives 15 and so 12.
    SInt32 wert = GetControl32BitValue(bar) - delta;
    if (wert < 0) return 0;
    return std::min<SInt32>(wert, GetControlMaximum(bar));
}

bool Textfeldvorhanden(TXNObject feld) { return feld != nullptr; }

// The typed text of a text-input event, read through a block of its size.
struct Text {
    OSStatus status = noErr;
    std::vector<UniChar> einheiten;
    UInt32 bytes = 0;
    // True for exactly one UTF-16 unit. A character made of two units, or several characters in
    // one event, has at least 4 bytes and is never treated as a command key.
    bool einzeltaste() const { return bytes == sizeof(UniChar); }
    // Gives 0 for empty text, so callers can compare it without checking the length first.
    UniChar erste() const { return einheiten.empty() ? 0 : einheiten[0]; }
};

Text Textlesen(EventRef event) {
    Text t;
    UInt32 groesse = 0;
    // This call passes no buffer and only asks for the size; the block is then allocated and the
    // second call fills it. An event with no text returns here with noErr and no units, which
    // makes einzeltaste false.
    t.status = GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &groesse, nullptr);
    if (t.status != noErr || groesse == 0) return t;
    Ptr block = PrvNewPtrClear(SInt32(groesse));
    if (!block) {
        // Reported as a failed read, so the handlers take no action and pass the event on.
        t.status = memFullErr;
        return t;
    }
    UInt32 gelesen = 0;
    t.status = GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, groesse, &gelesen,
                                 block);
    if (t.status == noErr) {
        // The reported size can be that of the whole parameter rather than of what fitted, so it
        // is limited to the size of the block.
        t.bytes = std::min(gelesen, groesse);
        // Integer division drops an odd last byte: 5 bytes give 2 units, and just 4 bytes are
        // copied.
        t.einheiten.resize(t.bytes / sizeof(UniChar));
        std::copy_n(reinterpret_cast<const UInt8*>(block), t.einheiten.size() * sizeof(UniChar),
                    reinterpret_cast<UInt8*>(t.einheiten.data()));
    }
    // Reached after a failed second read too, so the block is released on both paths.
    PrvDisposePtr(&block);
    return t;
}

// Prefers the modifiers recorded in the event, because the keys may have changed by the time it is
// handled. The live keyboard state is just the fallback.
UInt32 Modifikatoren(EventRef event) {
    UInt32 m = 0;
    if (GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof m, nullptr, &m) == noErr) return m;
    return GetCurrentKeyModifiers();
}

// The adjustment sliders of the image window's tool panel, by the value slot
// their reference names (reference 1000 + slot); nil where there is none.
std::array<ControlRef, kKorrekturwerteanzahl> Regler(const Bildrec* bild) {
    std::array<ControlRef, kKorrekturwerteanzahl> regler{};
    for (ControlRef c : bild->Werkzeugleistencontrols) {
        if (!c) continue;
        // Reference 1003 gives slot 3. Controls whose reference falls outside the slots, such as 0
        // giving -1000, are passed over, and when two controls name the same slot the first one
        // keeps it.
        const intptr_t slot = reinterpret_cast<intptr_t>(GetControlReference(c)) - 1000;
        if (slot >= 0 && slot < kKorrekturwerteanzahl && !regler[size_t(slot)]) regler[size_t(slot)] = c;
    }
    return regler;
}

// Offers the wheel to the adjustment sliders; true when one took it.
bool Reglerrad(Bildrec* bild, Point ort, SInt32 delta) {
    const auto regler = Regler(bild);
    const Point lokal = Lokal(bild->Bildfenster, ort);
    bool genommen = false;
    for (size_t i = 0; i < regler.size(); ++i) {
        ControlRef c = regler[i];
        if (!c || !Punktincontrol(lokal, c)) continue;
        // std::clamp needs a lower bound that is not above the upper one; the inner max keeps that
        // true for a control whose maximum lies below its minimum.
        const SInt32 wert = std::clamp<SInt32>(GetControl32BitValue(c) + delta, GetControlMinimum(c),
                                               std::max<SInt32>(GetControlMinimum(c), GetControlMaximum(c)));
        SetControl32BitValue(c, wert);
        // The image's own copy is brought up to date before the value is shown and the image
        // redrawn, so both work with control and record in agreement.
        bild->Korrekturwerte[i] = wert;
        Controlvalueausgeben(bild, c);
        // With this preference on, the image is redrawn and flushed at once, so the effect follows
        // the wheel instead of waiting for a later update.
        if (G_origingParameterPtr && G_origingParameterPtr->Editfullscreenpreview != 0) {
            Fensterinhaltzeichnen(bild, false);
            PrvFlushWindow(bild->Bildfenster);
        }
        genommen = true;
    }
    if (genommen && G_origingParameterPtr) {
        Parameterrec& p = *G_origingParameterPtr;
        // The preferences receive a full set of values, not just the changed one; a slot without a
        // slider contributes the value stored in the image. Index 6 is read below, so
        // kKorrekturwerteanzahl must be at least 7.
        SInt32 werte[kKorrekturwerteanzahl];
        for (size_t i = 0; i < regler.size(); ++i)
            werte[i] = regler[i] ? GetControl32BitValue(regler[i]) : bild->Korrekturwerte[i];
        p.Operatorval1 = werte[0];
        p.Operatorval2 = werte[1];
        p.Operatorval3 = werte[2];
        p.Operatorval4 = werte[3];
        p.Operatorval5 = werte[4];
        p.Operatorval6 = werte[5];
        p.Operatorcurval7 = werte[6];
    }
    return genommen;
}

void Radzoom(Bildrec* bild, Point ort, SInt32 delta) {
    // The zoom direction is taken from delta < 0, so a delta of 0 would otherwise count as a
    // positive turn and zoom.
    if (delta == 0) return;
    Parameterrec* p = G_origingParameterPtr;
    // The preference is switched off just for the call to Zoomreinraus and restored at the end.
    // Nothing may return between the two places, or the user's setting would be lost.
    const SInt32 gemerkt = p ? p->Displayresizeafterscale : 0;
    if (p) p->Displayresizeafterscale = 0;  // the window keeps its size while the wheel zooms
    Point mitte{};
    // The zoom centres on the mouse if the preference asks for it, otherwise on the middle of the
    // window: a port 800 by 600 gives (400, 300). Both are in window coordinates.
    if (p && p->Editfocusonmouse != 0) {
        mitte = Lokal(bild->Bildfenster, ort);
    } else if (Offen(bild->Bildfenster)) {
        Rect r{};
        GetWindowPortBounds(bild->Bildfenster, &r);
        mitte.h = short((r.right - r.left) / 2);
        mitte.v = short((r.bottom - r.top) / 2);
    }
    Zoomreinraus(bild, mitte, delta < 0);
    if (p) p->Displayresizeafterscale = gemerkt;
}

}  // namespace

namespace pv::wheel::detail {
// The result carries no sign; the caller picks the direction by the function it calls. Delta 3 at
// zoom 2 gives 3 * 6 / 2 = 9, while delta 1 at zoom 16 gives 0.375, which rounds to 0 and is
// raised to 1. Delta 0 gives 1 as well, so callers must test the sign of the delta first.
SInt32 Scrollschritt(SInt32 delta, double zoom) {
    // Written as a negation so that it catches NaN as well as zero and negative factors, keeping
    // the division below meaningful.
    if (!(zoom > 0)) zoom = 1.0;
    const double schritt = std::fabs(std::round(double(delta) * 6.0 / zoom));
    if (schritt < 1) return 1;
    // Converting a double beyond the range of SInt32 is undefined, and a tiny zoom factor can
    // produce one, hence the limit.
    return schritt > 1e9 ? SInt32(1000000000) : SInt32(schritt);
}
}  // namespace pv::wheel::detail

using pv::wheel::detail::Scrollschritt;

// Decides in a fixed order: adjustment sliders under the mouse, then the sideways wheel, then the
// modifier keys, then plain vertical scrolling. Option is tested before Shift, so with both held
// the wheel zooms. The sideways branch comes before the keys, so they have no effect on it.
OSStatus Bildscrolleventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    const Rad rad = Radlesen(event);
    auto* bild = static_cast<Bildrec*>(userData);
    if (!bild || rad.status != noErr) return rad.status;
    if (bild->Werkzeugleistenhoehe > 0 && Offen(bild->Bildfenster) && Reglerrad(bild, rad.ort, rad.delta))
        return rad.status;
    if (!rad.vertikal) {
        if (rad.delta < 0)
            Bildrechts(bild, Scrollschritt(rad.delta, bild->Zoomfaktorx), true);
        else if (rad.delta > 0)
            Bildlinks(bild, Scrollschritt(rad.delta, bild->Zoomfaktorx), true);
        return rad.status;
    }
    // The keys are read from the keyboard as it is now, not from the event.
    const UInt32 tasten = GetCurrentKeyModifiers();
    if (tasten & optionKey) {
        Radzoom(bild, rad.ort, rad.delta);
    } else if (tasten & shiftKey) {
        Changetoolsize(bild, rad.delta);
    } else if (rad.delta > 0) {
        Bildhinauf(bild, Scrollschritt(rad.delta, bild->Zoomfaktory), true);
    } else if (rad.delta < 0) {
        Bildhinunter(bild, Scrollschritt(rad.delta, bild->Zoomfaktory), true);
    }
    return rad.status;
}

OSStatus Filmscrolleventhandler(EventHandlerCallRef, EventRef event, void*) {
    return Radlesen(event).status;  // the wheel over the film palette moves nothing
}

// Panes are found afresh for each event by asking for their current rectangles, so a changed
// layout needs no update here. The vertical wheel can reach four panes, the horizontal one just
// the folder list.
OSStatus Browserscrolleventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    const Rad rad = Radlesen(event);
    auto* browser = static_cast<Browserrec*>(userData);
    if (!browser || rad.status != noErr || !Offen(browser->Browserfenster)) return rad.status;
    const Point p = Lokal(browser->Browserfenster, rad.ort);
    Rect r{};
    if (rad.vertikal) {
        // The first pane under the mouse scrolls: thumbnails, folder list,
        // preview strip, favourites.
        using Rechteck = void (*)(Browserrec*, Rect&);
        using Scrollen = void (*)(Browserrec*, SInt32);
        // Pairs the function that fetches a pane's rectangle with the one that scrolls it. The
        // order decides where rectangles overlap, since the search stops at the first hit.
        const std::pair<Rechteck, Scrollen> flaechen[] = {{Itemrectholen, Browserscrollen},
                                                          {Listerectholen, Browserlistescrollen},
                                                          {Previewscrollrectholen, Browserexifscrollen},
                                                          {Favoriterectholen, Browserfavscrollen}};
        for (const auto& [rechteck, scrollen] : flaechen) {
            rechteck(browser, r);
            if (PtInRect(p, &r)) {
                // The sign is turned because the scroll functions count forwards: a delta of 2 is
                // passed on as -2.
                scrollen(browser, -rad.delta);
                break;
            }
        }
        return rad.status;
    }
    Listerectholen(browser, r);
    // The horizontal wheel moves the folder list sideways.
    if (PtInRect(p, &r) && browser->Listehschieber) {
        // The new offset ends up in three places that must agree: the scroll bar's value,
        // Listeoffset and the scroll bar's reference. Listeoffset is set before Redrawbliste so
        // that the redraw finds the new position in the record.
        const SInt32 offset = Schieberwert(browser->Listehschieber, rad.delta);
        SetControl32BitValue(browser->Listehschieber, offset);
        browser->Listeoffset = offset;
        Redrawbliste(browser);
        SetControlReference(browser->Listehschieber, SRefCon(intptr_t(offset)));
    }
    return rad.status;
}

// Same strip as in the browser's main window, but the point is converted for Previewfenster, so
// that window has to be valid here.
OSStatus Browsersubscrolleventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    const Rad rad = Radlesen(event);
    auto* browser = static_cast<Browserrec*>(userData);
    if (!browser || rad.status != noErr || !rad.vertikal || !Offen(browser->Previewfenster)) return rad.status;
    const Point p = Lokal(browser->Previewfenster, rad.ort);
    Rect r{};
    Previewscrollrectholen(browser, r);
    if (PtInRect(p, &r)) Browserexifscrollen(browser, -rad.delta);
    return rad.status;
}

OSStatus Mehrfachscrolleventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    const Rad rad = Radlesen(event);
    auto* mf = static_cast<Mfrec*>(userData);
    if (!mf || rad.status != noErr || !mf->Dialog) return rad.status;
    const Point p = Lokal(GetDialogWindow(mf->Dialog), rad.ort);
    // Dialog items 2 and 5 are the areas of the source and target lists. GetDialogItem reports
    // their boxes in the dialog's coordinates, which is why the point was converted first.
    const std::pair<DialogItemIndex, ListHandle> listen[] = {{2, mf->Quelle.Liste}, {5, mf->Ziel.Liste}};
    for (const auto& [item, liste] : listen) {
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(mf->Dialog, item, &typ, &h, &box);
        // LScroll takes its row count as a short. Without the clamp a count of 40000 would wrap to
        // -25536 and scroll the other way.
        if (liste && PtInRect(p, &box)) LScroll(0, short(std::clamp<SInt32>(-rad.delta, -32768, 32767)), liste);
    }
    return rad.status;
}

OSStatus Storyboardscrolleventhandler(EventHandlerCallRef, EventRef event, void* userData) {
    const Rad rad = Radlesen(event);
    auto* storyboard = static_cast<Storyboardrec*>(userData);
    // There is no test of the mouse position: the storyboard scrolls wherever in the window the
    // wheel turns.
    if (storyboard && rad.status == noErr && rad.vertikal) Storyboardscrollen(storyboard, -rad.delta);
    return rad.status;
}

OSStatus Slideshowmainscrolleventhandler(EventHandlerCallRef, EventRef event, void*) {
    const Rad rad = Radlesen(event);
    if (rad.status != noErr || !rad.vertikal || !Offen(G_slideshowrec.Showfenster)) return rad.status;
    // Turning the wheel away from the user zooms the slide in.
    Slideshowzoom(rad.delta > 0, Lokal(G_slideshowrec.Showfenster, rad.ort), true);
    return rad.status;
}

OSStatus Slideshowscrolleventhandler(EventHandlerCallRef, EventRef event, void*) {
    const Rad rad = Radlesen(event);
    ControlRef bar = Slideshowlistenschieber();
    if (rad.status != noErr || !rad.vertikal || !bar || !Offen(G_slideshowrec.Toolfenster)) return rad.status;
    const Point p = Lokal(G_slideshowrec.Toolfenster, rad.ort);
    Rect r{};
    Getslideshowlisterect(r);
    if (PtInRect(p, &r)) {
        // Setting the control moves just the scroll bar; Dodrawliste then draws the list again.
        SetControl32BitValue(bar, Schieberwert(bar, rad.delta));
        Dodrawliste();
    }
    return rad.status;
}

// Tries the left list and then the right one, and stops at the first whose widened rectangle holds
// the mouse.
OSStatus Keywordscrolleventhandler(EventHandlerCallRef, EventRef event, void*) {
    const Rad rad = Radlesen(event);
    if (rad.status != noErr || !rad.vertikal || !Offen(G_keywordwindowrec.Keywordfenster)) return rad.status;
    const Point p = Lokal(G_keywordwindowrec.Keywordfenster, rad.ort);
    for (bool rechts : {false, true}) {
        Rect r{};
        if (rechts)
            Keywordgetrightlist(r);
        else
            Keywordgetleftlist(r);
        r.right = short(r.right + 15);  // the list's scroll bar belongs to it
        if (!PtInRect(p, &r)) continue;
        ControlRef bar = Keywordlistenschieber(rechts);
        // A reference, so the arithmetic below changes the palette's stored offset directly.
        // Offset 4 with delta 6 gives -2 and is set to 0; a list without a scroll bar has an upper
        // limit of 0 and returns to its start.
        SInt32& offset = Keywordlistenoffset(rechts);
        offset -= rad.delta;
        if (offset < 0)
            offset = 0;
        else
            offset = std::min<SInt32>(offset, bar ? GetControlMaximum(bar) : 0);
        Redrawkeywords(false);
        break;
    }
    return rad.status;
}

// Returning without the next handler swallows the key, which Enter, line feed and Escape do when a
// text field exists. Return changes the box and is still passed on, as is everything else. Reading
// the text does not use up the event, so the next handler sees it whole.
OSStatus Bildtexteventhandler(EventHandlerCallRef next, EventRef event, void* userData) {
    auto* bild = static_cast<Bildrec*>(userData);
    const Text text = Textlesen(event);
    if (bild && text.status == noErr && text.einzeltaste()) {
        const UniChar taste = text.erste();
        if (taste == kEnter || taste == kZeilenvorschub) {
            GrafPtr alt = nullptr;
            GetPort(&alt);
            if (Offen(bild->Bildfenster)) SetPortWindowPort(bild->Bildfenster);
            // Remembered before Texteinbrennen runs, so the decision to swallow the key does not
            // depend on the state of the field after it.
            const bool feld = Textfeldvorhanden(bild->Texttxnobjekt);
            if (feld) Texteinbrennen(bild);
            SetPort(alt);
            if (feld) return text.status;
        } else if (taste == kEscape && Textfeldvorhanden(bild->Texttxnobjekt)) {
            // Escape abandons the field with its text, as it does without the
            // Unicode box; the box would otherwise take it as input.
            GrafPtr alt = nullptr;
            GetPort(&alt);
            if (Offen(bild->Bildfenster)) SetPortWindowPort(bild->Bildfenster);
            Tasteintextfeld(bild, static_cast<unsigned char>(kEscape), kEscapetastencode);
            SetPort(alt);
            return text.status;
        } else if (taste == kZeilenende) {
            // One more line in the box; the field itself inserts the break.
            bild->Textboxunterkante = SInt16(std::clamp<SInt32>(bild->Textboxunterkante + bild->Textzeilenhoehe,
                                                                -32768, 32767));
            Redraw(bild, false, bild->Bildfenster);
        }
    }
    return CallNextEventHandler(next, event);
}

// Lets the user type into the information palette while the image window has the keyboard. The
// text tool's own field has priority: while it exists, the event goes straight on.
OSStatus Infotexteventhandler(EventHandlerCallRef next, EventRef event, void* userData) {
    auto* bild = static_cast<Bildrec*>(userData);
    if (bild && !Textfeldvorhanden(bild->Texttxnobjekt)) {
        const Text text = Textlesen(event);
        // Units below 32 are control characters such as Return, Tab and Escape and are left to
        // other handlers, as are combinations with the Command key. Just the first unit is
        // checked; longer text is then inserted whole.
        if (text.status == noErr && text.bytes > 1 && text.erste() >= 32 &&
            Textfeldvorhanden(bild->Bildinfotxnobjekt) && bild->Bildinfoseite == kInfotextseite &&
            !(Modifikatoren(event) & cmdKey)) {
            Bildgeaendert(bild, true, false, false, false);
            Bildinfotextersetzen(bild, text.einheiten.data(), UInt32(text.einheiten.size()));
            return text.status;
        }
    }
    return CallNextEventHandler(next, event);
}

// Return, Enter and Tab end a rename, while in the search field they start the search and leave
// the field in place. Without an edit field, or with more than one unit in the event, the text is
// passed on untouched.
OSStatus Texteventhandler(EventHandlerCallRef next, EventRef event, void* userData) {
    auto* browser = static_cast<Browserrec*>(userData);
    const Text text = Textlesen(event);
    if (browser && text.status == noErr && text.einzeltaste() && Textfeldvorhanden(browser->Edittxnobjekt)) {
        const UniChar taste = text.erste();
        if (taste == kZeilenende || taste == kEnter || taste == kTab) {
            if (!browser->Editsuchfeld) {
                Browserremoveeditfield(browser, true);
                // Tab finishes the current field before the selection moves on, so the edit is
                // dealt with while its own item is still selected.
                if (taste == kTab) Browsermoveselection(browser, 0, 0, 1, 0);
            } else {
                Browserdospotlightsearch(browser, 0, 0, 0);
            }
            return text.status;
        }
        // Tested after the finishing keys and for the search field too; the beep replaces the
        // character, which never reaches the field.
        if (taste == kDoppelpunkt) {  // no name may contain a colon
            SysBeep(1);
            return text.status;
        }
    }
    return CallNextEventHandler(next, event);
}
