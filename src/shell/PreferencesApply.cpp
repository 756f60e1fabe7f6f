/*
 * Brings the settings in the global parameter record to the open image and browser windows once
 * the preferences dialog has ended. Voreinstellungenuebernehmen compares the record with its state
 * at the dialog's opening, refreshes the windows and then calls Browsereinstellungenuebernehmen.
 * That step works from the last page snapshot and from the copies a browser holds, and gathers
 * what must be sorted, laid out or redrawn. Both window lists are walked from the record after the
 * head, so the head itself is not treated as a window.
 */
#include "shell/PreferencesApply.h"

#include <algorithm>
#include <iterator>

#include "browser/BigPreview.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserRefresh.h"
#include "fileio/FormatCodes.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SmallDialogs.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "windows/ImageScrolling.h"

namespace {

const Parameterrec& AppliedSettings() { return *G_origingParameterPtr; }

void InvalWhole(WindowRef window) {
    if (!window) return;
    Rect r{};
    GetWindowPortBounds(window, &r);
    InvalWindowRect(window, &r);
}

void RecomputeBrowsers() {
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        Thumbwertesetzen(b);
        Browserneuberechnung(b);
    }
}

// Takes a setting into a browser's own copy; true when it differed.
bool Take(SInt32& copy, SInt32 setting) {
    if (copy == setting) return false;
    copy = setting;
    return true;
}

// Compares the whole code array, not just the first `count` entries, so a difference behind the
// count also has the previews made anew.
bool SameFields(const Infoselection& a, const Infoselection& b) {
    return a.count == b.count && std::equal(std::begin(a.codes), std::end(a.codes), std::begin(b.codes));
}

}  // namespace

void Browsereinstellungenuebernehmen(const Parameterrec& snapshot, bool iconsChanged) {
    const Parameterrec& p = AppliedSettings();
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        bool redraw = false, layout = false, sort = false;
        // `|=` evaluates its right side every time, so each copy is brought up to date; with `||`
        // the first difference would leave later copies old.
        redraw |= Take(b->Thumbfont, p.Browserthumbfont);
        redraw |= Take(b->Autopreview, p.Browserthumbautopreview);
        redraw |= Take(b->Vergroessern, p.Browserthumbenlarge);
        redraw |= Take(b->Zeigeforks, p.Browsershowfilesizewithforks);
        layout |= Take(b->Zeigename, p.Browsershowfilenames);
        layout |= Take(b->Zeigegroesse, p.Browsershowfilesize);
        layout |= Take(b->Zeigedatum, p.Browsershowdate);
        layout |= Take(b->Zeigemoddatum, p.Browsershowmoddate);
        // Sorting and the footer are judged against the snapshot, so the answer is the same for
        // every browser in the loop.
        sort = p.Browserthumbsortkind != snapshot.Browserthumbsortkind ||
               p.Browsersorttopdown != snapshot.Browsersorttopdown ||
               p.Browsersortfoldersseparate != snapshot.Browsersortfoldersseparate;
        layout |= p.Browsershowfooter != snapshot.Browsershowfooter;
        if (b->Zeigeexif != p.Browserexifdetails || p.Browserexif35mm != snapshot.Browserexif35mm) {
            b->Zeigeexif = p.Browserexifdetails;
            Browserresettiffgescannt(b);
            redraw = true;
        }
        if (b->Zeigepreviewtext != p.Browsershowpreviewtext) {
            Browserdelgworlds(b);
            b->Zeigepreviewtext = p.Browsershowpreviewtext;
            redraw = true;
        }
        // Another kind of text below the previews, or other fields chosen for
        // it: the previews are made anew with their new lines.
        if (p.Browserpreviewinfodatakind != snapshot.Browserpreviewinfodatakind ||
            !SameFields(p.Browsermetadatarec, snapshot.Browsermetadatarec)) {
            Browserdelgworlds(b);
            redraw = true;
        }
        // Sorting and layout come before the invalidation below, so the redraw shows the new order
        // and cells.
        if (sort) Browsersortieren(b);
        if (layout) Browsergroesseindexsetzen(b, Browsergroesseindexholen(b), false);
        // Browseraddtopcontrols reads the field, so it runs once with height 0 and once with the
        // old height, which `height` keeps meanwhile.
        if (iconsChanged && b->Toolbarhoehe > 0) {
            const SInt32 height = b->Toolbarhoehe;
            b->Toolbarhoehe = 0;
            Browseraddtopcontrols(b);
            b->Toolbarhoehe = height;
            Browseraddtopcontrols(b);
            InvalWhole(b->Browserfenster);
        } else if (redraw || layout || sort) {
            InvalWhole(b->Browserfenster);
        }
    }
}

void Voreinstellungenuebernehmen(const Parameterrec& before, const Parameterrec& snapshot, bool iconsChanged,
                                 bool nested, bool ok) {
    // After Cancel the browsers are just recomputed; formats, image windows and the browsers'
    // copies stay untouched.
    if (!ok) {
        RecomputeBrowsers();
        return;
    }
    const Parameterrec& p = AppliedSettings();
    if (p.Displayquality != before.Displayquality || p.Displayshowgrid != before.Displayshowgrid ||
        p.Editshowrulers != before.Editshowrulers) {
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
            if (!b->Bildfenster) continue;
            // The offsets are checked before the window is invalidated, so it is drawn with the
            // checked values.
            Bildoffsetsueberpruefen(b, false);
            InvalWhole(b->Bildfenster);
        }
    }
    Updateallbrowsers();
    if (p.Browserthumbfontsize != before.Browserthumbfontsize ||
        p.Browservisibledividers != before.Browservisibledividers)
        RecomputeBrowsers();
    if (!nested) {
        // Passed straight from the global pointer because AppliedSettings gives a const reference.
        Checkformat(G_origingParameterPtr->Batchdestinationformat);
        Checkformat(G_origingParameterPtr->Saveformatselection);
    }
    Browsereinstellungenuebernehmen(snapshot, iconsChanged);
}
