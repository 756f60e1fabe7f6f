// The records of the layout, file-list and clipboard windows, as far as the
// window lookup, the update routing and the suspend handling use them. These
// are the document windows' own records, completed with the
// fields their drawing, scrolling and printing need (the placed images of a
// layout, the page geometry of the file list, the content of the clipboard).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

struct Bildrec;

// A placed image of a layout: the data of a relocatable block, chained from
// the layout's dummy head (Layoutrec::Bilderkopf) through Naechstes in
// drawing order. An entry read from a layout document owns its image record;
// one placed from an image window refers to that window's record.
struct Layoutbildrec {
    Bildrec* Bild{};
    UInt8 Selektiert{};
    Rect Rahmen{};                   // on the page, in page coordinates
    UInt8 Bildeigen{};               // the entry owns Bild (read from a layout document)
    Handle Naechstes{};              // the next placed image; nil at the end
};

// One layout window; the records follow the dummy head G_anflayoutptr
// through Naechstes.
struct Layoutrec {
    WindowRef Layoutfenster{};
    ControlRef Vertikalschieber{};
    ControlRef Horizontalschieber{};
    FSSpec Layoutspec;               // the layout document; its name is the window title
    bool Dateivorhanden{};           // the layout has a document file
    SInt32 Ansichtbreite{};          // content size chosen when the window was made
    SInt32 Ansichthoehe{};
    bool Geaendert{};
    SInt32 Skalierung{100};          // page-to-screen factor (old layout files are scaled by it)
    SInt32 Papierbreite{};           // paper size in points
    SInt32 Papierhoehe{};
    Rect Seitenrect{};               // printable area in points from the paper's top-left corner
    SInt32 Layoutoffsetx{};          // scroll offsets in window pixels
    SInt32 Layoutoffsety{};
    SInt32 Arbeitsbreite{};          // the sheet in window pixels (scroll and size limit)
    SInt32 Arbeitshoehe{};
    double Layoutmassstab{1.0};      // window pixels per point
    Handle Bilderkopf{};             // dummy head of the placed images (a Layoutbildrec block); may be nil
    EventHandlerUPP Ereignisupp{};
    EventHandlerRef Ereignishandler{};
    Layoutrec* Naechstes{};
};

// The file-list window (one record, G_listerec); open while Listefenster is
// not nil.
struct Listefensterrec {
    WindowRef Listefenster{};
    ControlRef Vertikalschieber{};
    ControlRef Horizontalschieber{};
    SInt16 Listenart{};              // 0 file list, 1 string list
    Str255 Listentitel;
    SInt32 Papierbreite{};           // the sheet, in points (one window pixel each)
    SInt32 Papierhoehe{};
    SInt32 Seitenlinks{};            // the printable area: its top-left on the sheet
    SInt32 Seitenoben{};
    SInt32 Seitenbreite{};           // and its size
    SInt32 Seitenhoehe{};
    SInt32 Listeoffsetx{};           // scroll offsets over the sheet
    SInt32 Listeoffsety{};
    SInt16 Seitenanzahl{};
    SInt16 Aktseite{};               // page shown, from 1
    SInt16 Zeilenproseite{};
    SInt16 Eintraganzahl{};
    EventHandlerUPP Ereignisupp{};
    EventHandlerRef Ereignishandler{};
};

// The clipboard window (one record, G_clipboardrec); open while Clipfenster
// is not nil.
struct Clipboardfensterrec {
    WindowRef Clipfenster{};
    OSType Clipinhaltstyp{};         // 'PICT', 'TEXT', 'snd ' or '????'
    Handle Clipinhalt{};             // copy of the scrap flavour shown; nil when none
    SInt32 Clipinhaltsgroesse{};
    ControlRef Clipabspielknopf{};
    SInt16 Clipscrapzaehler{};
    EventHandlerUPP Ereignisupp{};
    EventHandlerRef Ereignishandler{};
};

extern Layoutrec* G_anflayoutptr;  // dummy head of the layout windows
extern Listefensterrec G_listerec;
extern Clipboardfensterrec G_clipboardrec;
