// The browser window record and the keyword palette record, as far as the
// window lookup and the update routing use them. These are the browser's
// own records: its issue completes them (the entry list, the thumbnail grid,
// the panes, the folder history, the drag state).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct OpaqueTXNObject;
using TXNObject = OpaqueTXNObject*;
using TXNFrameID = UInt32;

// One browser window; the records follow the dummy head G_anfbrowserptr
// through Naechstes (the record's last field).
struct Browserrec {
    WindowRef Browserfenster{};
    WindowRef Subfenster{};          // sub-window, IPTC, preview and tool windows; nil when closed
    WindowRef Iptcfenster{};
    WindowRef Previewfenster{};
    WindowRef Toolfenster{};
    SInt16 Ordnervol{};              // the folder shown: volume and directory id
    SInt32 Ordnerid{};
    TXNObject Edittxnobjekt{};       // the in-place edit field and its frame
    TXNFrameID Edittxnframe{};
    bool Editsuchfeld{};             // the edit field is a search field
    ControlRef Listeschieber{};      // scroll bar of the folder list
    SInt32 Listeoffset{};
    SInt32 Previewvergroessert{};
    EventHandlerUPP Browsereventupp{};
    EventHandlerRef Browsereventhandler{};
    Browserrec* Naechstes{};
};

// One keyword of a category: the keyword (at most 255 bytes) and its
// selected flag.
struct Keywordeintrag {
    Str255 Wort;
    bool Ausgewaehlt{};
};

// One keyword category of the palette: its name and keywords (at most 101).
struct Keywordkategorie {
    bool Ausgewaehlt{};
    Str255 Name;
    std::vector<Keywordeintrag> Woerter;
};

// The keyword palette; its window (the first field) is nil while closed. It
// serves the browsers and counts as a window of the first one.
struct Keywordfensterrec {
    WindowRef Keywordfenster{};
    SInt32 Erstekategorie{};         // first visible category (left list)
    SInt32 Erstesstichwort{};        // first visible keyword (right list)
    std::vector<Keywordkategorie> Kategorien;  // in list order
    SInt32 Zeilenhoehe{16};          // row height of both lists
    Rect Linkeliste{};               // the lists, without their scroll bars,
    Rect Rechteliste{};              // in window coordinates (laid out by the palette)
    ProcPtr Trackinghandler{};
    ProcPtr Receivehandler{};
    bool Akzeptiert{};               // the drag being tracked offers keywords
    bool Hervorgehoben{};            // the drag highlight is shown
    SInt32 Zielzeile{-1};            // visible row of the left list under the pointer
};

extern Browserrec* G_anfbrowserptr;  // dummy head of the browser windows
extern Keywordfensterrec G_keywordwindowrec;
