// The rename dialog (dialog 192): eight pages of rename settings, a live
// preview of the old and new names of the files concerned, and a popup of
// saved rename pattern files. Changes go into the settings at once; the
// caller renames only after OK.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

// One file of the preview list.
struct Renamelisteeintrag {
    Str255 Name;            // UTF-8 when the file has a long name
    SInt32 Datum = 0;       // file date, local seconds since 1904
    FSSpec Spec;
    UInt8 Ordner = 0;       // true for folders
    UInt8 Frei = 0;
    Renamelisteeintrag* Naechster = nullptr;
};

// The list the caller hands in; the dialog keeps it as its reference value.
struct Renamelisterec {
    SInt32 Anzahl = 0;                     // entries, set by the caller
    SInt32 Ersteszeile = 0;                // first shown entry (scroll position)
    Renamelisteeintrag* Kopf = nullptr;    // set by the caller
    ControlRef Scrollbalken = nullptr;     // made by the dialog
    SInt32 Itembasis = 0;                  // items before the current page's
    SInt32 Angehaengt = 0;                 // items of the current page
};

// Appends an entry at the end of the list (the caller's part of building it).
void Renamelisteanhaengen(Renamelisterec& liste, const Str255& name, SInt32 datum, const FSSpec& spec, bool ordner);
// Frees every entry; the head becomes nil.
void Renamelistefreigeben(Renamelisterec& liste);

// Runs the dialog; true after OK. The entries are freed on return.
bool Renameparameter(Renamelisterec& liste);
// With `anhaengen` appends the items of page "rename tab index" first; shows
// the page's settings.
void Renamesetzen(DialogRef dialog, bool anhaengen);
// Reads the current page back into the settings; `geaendert` becomes true
// when a setting changed. With `entfernen` the page's items are removed.
void Renameauslesen(DialogRef dialog, bool entfernen, bool& geaendert);
void Renamevorschauzeichnen(DialogRef dialog, DialogItemIndex item);
void Labelfarbenzeichnen(DialogRef dialog, DialogItemIndex item);
void Renameseitenklick(DialogRef dialog, SInt16 item);
Boolean Renamefilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);

namespace pv::batch {
// True when one of the settings that change names is on (OK's condition).
bool Renameetwasan();
// Turns the name-changing settings off (the dialog's clear button).
void Renamealleaus();
// The new names of the preview's rows: entries from `erste` on, at most
// `anzahl`, computed after the entries before them as the batch would.
struct Renamezeile {
    Str255 alt, neu;
    bool ausgelassen = false;
};
std::vector<Renamezeile> Renamevorschauzeilen(const Renamelisterec& liste, SInt32 erste, SInt32 anzahl);
}  // namespace pv::batch
