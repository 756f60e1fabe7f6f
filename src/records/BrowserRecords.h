// The browser window record and the keyword palette record, as far as the
// window lookup and the update routing use them. These are the browser's
// own records: the browser completes them (the entry list, the thumbnail grid,
// the panes, the folder history, the drag state).
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
struct OpaqueTXNObject;
using TXNObject = OpaqueTXNObject*;
using TXNFrameID = UInt32;

// ---- What the browser's contextual menu asks of the browser window
// (Browserkontextzustandholen, browser/BrowserSelection.h): the window's
// regions (window-local; empty when not shown), its switches and counts.
struct Browserkontextzustand {
    Rect thumbnails{}, folderlist{}, dropcontent{}, favourites{}, toolbar{}, strip{}, preview{};
    SInt32 entries = 0, selected = 0, dropitems = 0, rowheight = 16;
    bool dropitemselected = false, namesshown = false, locked = false, histogram = false, hundredpercent = false;
    bool striptext = false, toolbarshown = false, footershown = false, previewpane = false, dropshown = false;
    bool favouritesarea = false, favouritesshown = false, showsfolder = false, sortfolderexists = false;
};

// One entry of the browser's list.
struct Browsereintraginfo {
    FSSpec spec{};
    bool folder = false, alias = false, locked = false, selected = false;
    SInt16 label = 0, rating = 0;
};

// One item (file, folder or application) of a browser's list, also the entry
// of search results and of the batch window's lists. Entries of one list are
// linked through Naechster and owned by that list; they are allocated
// zero-filled (value-initialised) and freed with Browsernameptrloeschen.
// Dates are seconds since 1 January 1904 in local time, held in 64 bits so
// that they do not wrap in 2040; sizes are the full 64-bit fork lengths.
// Entries come from one pool of 2 MiB blocks (a folder of 10,000 items makes
// 15 MB of them at once); new and delete of a single entry use it.
struct Browserdateirec {
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* entry, std::size_t size) noexcept;

    SInt16 Eintragsart{};            // 0 file, 1 folder, 2 application (3..5: batch desktop rows)
    UInt8 Aliasflag{};               // an alias file (or symbolic link)
    UInt8 Etikett{};                 // label 0..7
    Str63 Aliasname;                 // name of the alias target (file targets only)
    SInt32 Aliaszielordner{};        // parent directory id of the alias target
    SInt16 Aliaszielvolume{};        // volume of the alias target
    Str63 Dateiname;                 // the item's own (Mac) name
    SInt32 Elternordnerid{};         // folder that holds the item
    SInt32 Eigeneordnerid{};         // a folder's own directory id
    SInt16 Volumenummer{};
    SInt64 Erstelldatum{};           // creation date (the modification date when none)
    SInt64 Aenderungsdatum{};        // content modification date
    Handle Zusatzhandle{};           // image information block, disposed with the entry
    UInt8 Keinbild{};                // 1: no preview is made
    UInt64 Datengroesse{};           // data fork length
    UInt64 Ressourcengroesse{};      // resource fork length
    OSType Erzeuger{};               // creator
    OSType Dateityp{};               // file type
    SInt32 Gesperrt{};               // 1 when locked
    SInt32 Dateianzahl{};            // a folder's visible items, -1 until counted
    UInt8 Markiert{};                // selected
    SInt32 Vorschauoffset{};         // position of the preview record in the preview store
    SInt32 Vorschaulaenge{};         // its pixel byte count; 0 = no stored preview
    Browserdateirec* Naechster{};
    Handle Zellenhandle{};           // list-cell record of the batch window's lists
    HFSUniStr255 Unicodename{};      // the long name
    SInt32 Unicodenamegueltig{};
    CFStringRef Namecfstring{};      // made from Unicodename, released with the entry
    HFSUniStr255 Aliasunicodename{};  // batch window: the alias item's own long name
    SInt32 Aliasunicodenamegueltig{};
    Str63 Formatzeile;               // detail lines drawn with the thumbnail
    UInt8 Tiffgescannt{};
    SInt32 Gezeichneterdropindex{};
    SInt32 Dropindex{};              // 1-based position in the drop list, 0 = not in it
    Str63 Exifzeile;
    Str63 Profilzeile;
    SInt32 Blitzausgeloest{};        // the flash fired
    SInt32 Bewertung{};              // rating from the file's XMP data
    UInt8 Hatgps{};                  // carries a GPS position
    // ---- Background work of the browser window (browser/BrowserIdle.h):
    // the entry was offered to the preview tasks; its details (format,
    // rating, EXIF line) were read.
    UInt8 Vorschaufertig{};
    UInt8 Metadatengelesen{};
    // Batch window lists: the name the list sorts by when "batch sort by
    // index" is on (its last number padded to 8 digits), else empty.
    Str63 Sortname;
};

// The preview and big-preview task records (browser/PreviewTasks.h).
struct Previewthreadrec;
struct Bigpreviewthreadrec;

// One box of the big preview: the file, its image (32 bits, nil while
// loading) or movie, the box, the RGB histogram (256 counts a channel, or
// empty) and EXIF texts, label and rating; the rectangles below are written
// by its drawing (browser/BigPreviewSlot.h).
struct Bpreviewslot {
    FSSpec Datei{};                  // the file shown
    GWorldPtr Bild{};                // its image, 32 bits; nil while loading
    void* Film{};                    // a movie and its controller (drawn by the controller)
    void* Filmcontroller{};
    Rect Box{};                      // the slot's box in the window
    std::vector<SInt32> Histogramm1, Histogramm2, Histogramm3;  // red, green, blue: 256 counts each, or empty
    Str63 Isotext, Brennweitetext, Belichtungskorrekturtext, Belichtungszeittext, Blendentext, Groessentext;
    SInt32 Etikett{};                // label 0..7
    SInt32 Bewertung{};              // rating 0..5
    // Written by the drawing.
    Rect Histogrammbox{}, Hundertbox{};
    Rect Quellrect{}, Zielrect{};     // the part shown at 100 % (image pixels) and where (window)
    Rect Bildrect{};                  // that part framed on the reduced image; empty without the view
    Rect Grenzrect{};                 // the reduced image's place
    // The information lines of the text strip under the boxes (at most
    // 299): label and value as drawn.
    struct Textzeile {
        Str255 Label, Wert;
    };
    std::vector<Textzeile> Textzeilen;
};

inline constexpr SInt32 kBpreviewslots = 10;

inline constexpr SInt32 kVerlaufplaetze = 100;
inline constexpr SInt32 kPreviewtasks = 8;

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
    // ---- The thumbnail grid: cell size, columns, visible rows and the first
    // visible row (the panes themselves lie where browser/BrowserLayout.h
    // places them); the drag handlers (browser/BrowserDrags.h).
    SInt16 Zellenbreite{}, Zellenhoehe{};
    SInt32 Spalten{}, Sichtbarezeilen{}, Erstezeile{};
    ProcPtr Browsertrackinghandler{};
    ProcPtr Browserreceivehandler{};
    // The drag being tracked: it offers files, the thumbnail area is
    // highlighted, a folder cell is framed, the folder a drop goes to.
    bool Dateidrag{}, Thumbhilite{}, Zellegerahmt{};
    Rect Gerahmtezelle{};
    SInt16 Dropzielvolume{};
    SInt32 Dropzielordner{};
    // A drop waiting for the idle pass: into a folder (block, mode, volume,
    // folder id), and into the folder this browser shows (block, move).
    std::vector<UInt8> Ordnerablage;
    SInt16 Ordnerablagemodus{}, Ordnerablagevolume{};
    SInt32 Ordnerablageordner{};
    std::vector<UInt8> Eigenablage;
    bool Eigenablageverschieben{};
    // The drop list at the bottom of the window: its items in list order
    // (82-pixel cells) and the first item in view (the scroll bar's value).
    struct Dropitem {
        FSSpec spec{};
        OSType typ{}, creator{};
        SInt32 datenlaenge{}, resourcelaenge{};
        bool selected{};
    };
    std::vector<Dropitem> Dropliste;
    SInt32 Dropscrollwert{};
    // A drag over the drop list: its highlight and the insertion mark
    // (counted in visible cells; -1 none), and whether its line is drawn.
    bool Drophilite{};
    SInt32 Dropmarke{-1};
    bool Dropmarkegezeigt{};
    // The folder tree list: its rows in list order with
    // the folder each shows and the rectangles of its icon and name as
    // drawn, and the first visible row.
    struct Ordnerzeile {
        SInt16 Vrefnum{};
        SInt32 Dirid{};
        Rect Iconrect{}, Namerect{};
        // The tree (browser/FolderTree.h): the name shown, the folder (for a
        // mount point its own FSSpec), the level of indentation, the
        // kind (1 subfolder, 4 mount point, 7 the special last row, 10 a
        // folder just made), a locked volume, the label, whether the folder
        // has visible subfolders and whether that was found out yet, where
        // the triangle was drawn, and the special-row mark.
        std::string Anzeigename;
        FSSpec Spec{};
        SInt32 Ebene{}, Art{1}, Gesperrt{}, Etikett{};
        SInt32 Hatunterordner{}, Gelesen{};
        Rect Dreieckrect{};
        bool Sonderzeile{};
    };
    std::vector<Ordnerzeile> Ordnerzeilen;
    SInt32 Ersteordnerzeile{};
    // The favourites area's first visible favourite; the favourites
    // themselves are G_folderptr's.
    SInt32 Erstesfavorit{};
    // More of the drag being tracked: it offers text (keywords); the folder
    // list and the favourites area are highlighted; the folder row drawn as
    // target; the file entry framed for keywords (an index in the entry
    // list, -1 none); the favourite drawn as target (-1 none).
    bool Textdrag{}, Listehilite{}, Favoritenhilite{};
    bool Ordnerzeilehilite{};
    SInt32 Ordnerzeilenummer{-1};
    SInt32 Keywordzielindex{-1};
    bool Favorithilite{};
    SInt32 Favoritindex{-1};
    Rect Favoritrect{};
    // The name of the file whose IPTC data the IPTC panel shows; emptied
    // when that data changed, so that the panel reads it again.
    Str255 Iptcdateiname;
    // The folder of that file, and its IPTC record and comment as the panel
    // shows them (browser/IptcPanel.h); nil when none.
    SInt32 Iptcdateiordner{};
    Handle Iptcdaten{};
    Handle Iptckommentar{};
    // ---- The folder's entries (browser/BrowserEntries.h): the head of the
    // sorted list, its count and the sort settings (key 0..11, descending,
    // folders first).
    Browserdateirec* Dateieintraege{};
    SInt32 Eintraganzahl{};
    SInt32 Sortierart{1}, Absteigend{}, Ordnerzuerst{1};
    bool Volumegesperrt{}, Suchergebnisanzeige{}, Albumanzeige{}, Dcimvolume{};
    bool Rawanzeigen{true};          // copy of "browser show raw"
    UInt32 Letztekatalogzeit{}, Letztepruefzeit{};
    // The temporary preview store (browser/PreviewStore.h): its file (an
    // empty name: no store), its open descriptor (-1 when closed) and
    // whether creation was tried since the store was last deleted.
    FSSpec Vorschaudateispec{};
    int Vorschaudateinummer{-1};
    bool Vorschaudateiversucht{};
    // Folder history (browser/FolderHistory.h).
    SInt32 Verlaufanzahl{}, Verlaufindex{};
    SInt16 Verlaufvolumes[kVerlaufplaetze]{};
    SInt32 Verlaufordner[kVerlaufplaetze]{};
    // Layout (browser/BrowserLayoutServices.h): status lines (0 or 1, 15
    // pixels each), pane widths and heights; the grid's columns, visible
    // rows and first row are Spalten, Sichtbarezeilen and Erstezeile.
    SInt32 Statuszeilen{}, Listebreite{}, Previewbreite{}, Previewstreifenhoehe{};
    SInt32 Drophoehe{}, Toolbarhoehe{}, Favoritenhoehe{};
    bool Previewneuzeichnen{}, Neuzeichnenausstehend{};
    // Preview tasks: nil when not running.
    Previewthreadrec* Previewtasks[kPreviewtasks]{};
    // ---- The window (browser/BrowserWindow.h): its scroll bars (the folder
    // list's vertical one is Listeschieber), the cell settings taken from the preferences, the tool bar's
    // symbol label boxes and search field, the popup menu ids it holds, and
    // the flag that keeps redraws out while the big preview is filled.
    ControlRef Thumbscrollbar{}, Listehschieber{}, Favoritenscrollbar{}, Dropscrollbar{};
    ControlRef Previewstreifenscrollbar{};
    SInt32 Thumbfont{}, Autopreview{1}, Vergroessern{};
    SInt32 Zeigename{}, Zeigegroesse{}, Zeigeforks{}, Zeigedatum{}, Zeigemoddatum{}, Zeigeexif{}, Zeigepreviewtext{};
    Rect Toolsymbolrects[20]{};
    Rect Suchfeldrect{};
    Str255 Suchtext;
    SInt16 Actionmenuid{}, Formatmenuid{};
    // The tool bar's conversion controls (large symbols with "browser show
    // conversion"): the action and save-format popups with their menus and
    // the convert and format-options buttons; nil without them.
    ControlRef Actionpopup{}, Formatpopup{}, Konvertierenknopf{}, Optionenknopf{};
    MenuRef Actionmenu{}, Formatmenu{};
    bool Zeichnetbpreview{};
    // The record was made by Neuerbrowser and is freed when its window closes
    // (records made elsewhere belong to their maker).
    bool Eigenerrecord{};
    EventHandlerUPP Scrollupp{};
    EventHandlerRef Scrollhandlerref{};
    // ---- Background tasks (Autopreview, Vergroessern and Zeichnetbpreview are
    // the window's fields above) and the idle step (browser/PreviewTasks.h,
    // browser/BrowserIdle.h): the big-preview task, the switches copied from
    // the settings when the window is made ("browser thumb auto preview",
    // "browser show 100 percent preview"), the big-preview slots in use and the flag that is set while they
    // are filled, the tick count of the last re-sort, and a preview task that
    // stopped because its volume is full (told in the status line).
    Bigpreviewthreadrec* Bigpreviewthread{};
    bool Zeige100prozent{};
    SInt32 Bigpreviewanzahl{};
    Bpreviewslot Bpreviewslots[kBpreviewslots];
    bool Zeigehistogramm{};         // "browser show histogramm"
    UInt32 Sortierzeit{};
    bool Vorschauplatzmangel{};
    // ---- Input (browser/BrowserSelection.h, InPlaceField.h, BrowserKeys.h):
    // the pane that receives keys (0 thumbnail area, 1 drop list, 2 folder
    // tree list); the entry the in-place field renames (-1 none, 65535 the
    // search field); the search text kept while the field is closed; the
    // field's text-input handler and its procedure.
    SInt32 Aktiverkontext{};
    SInt32 Umbenennenindex{-1};
    bool Texthandleraktiv{};
    EventHandlerRef Texthandlerref{};
    EventHandlerUPP Textupp{};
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
