// The image document record (Bildrec): one per image, with its pixels,
// palette, file, metadata and view state, its window with the window's
// controls and companion palettes, and the state of the tools working on it.
//
// Every open image window has exactly one record; the same record is also
// used without a window while a file is converted in the batch, shown in the
// slideshow or read by the browser. Producers (readers, the clipboard,
// effects that make a new image) allocate it zero-filled with Initbildptr,
// give it its defaults with Initfuerneuesbild (foundation/NewImage.h) and
// fill it; Neuesbild makes it a document and links it into the list behind
// G_anfbildptr.
//
// The record lives only in memory: nothing serialises it, so its layout is
// the compiler's. Every field is zero, false, nil or empty in a record fresh
// from Initbildptr; the few defaults that differ are Initfuerneuesbild's.
#pragma once

#include <type_traits>

#include "bridges/PrvLongRect.h"
#include "records/UndoLevel.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/TextEdit.h"

// Toolbox references whose managers this tree does not have yet, declared as
// the toolbox declares them so that the managers' headers agree later.
struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct OpaqueTXNObject;
using TXNObject = OpaqueTXNObject*;  // a styled-text object
using TXNFrameID = UInt32;
struct MovieType;
using Movie = MovieType**;
struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;
using MovieController = ComponentInstance;

// Records of other subsystems the image record points to.
struct Layerrec;  // one entry of the layer table
struct ExifInfo;  // the EXIF record read with the file

// The movie value of a record whose window stays hidden and has no scroll
// bars (a record kept for a movie without its own image window).
inline Movie const kVerstecktesbildfilm = reinterpret_cast<Movie>(-1);

inline constexpr SInt32 kLayermaxanzahl = 50;           // entries of the layer table
inline constexpr SInt32 kWerkzeugleistencontrolanzahl = 14;
inline constexpr SInt32 kKorrekturwerteanzahl = 7;
inline constexpr SInt32 kPfademaxanzahl = 100;           // clipping paths kept per image
inline constexpr SInt32 kSonderfunktionpunktemax = 4;    // handle points of a special tool mode
inline constexpr SInt32 kPolygonpunktemax = 1024;        // vertices of the polygon tool

// One clipping path that came with the file.
struct Pfadeintrag {
    Handle name{};     // the path's name (length-prefixed), nil when unnamed
    Handle daten{};    // a copy of the path's data
    SInt32 groesse{};  // size of the data in bytes
    SInt32 id{};       // the path's resource id
};

// One slice of an image: its rectangle in image pixels and two texts
// (handles with the characters, nil when empty: the slice's name, and its
// link). Bildrec::Slices holds Sliceanzahl of them one after another.
struct Sliceeintrag {
    Rect rechteck;
    Handle text1;
    Handle text2;
};
inline constexpr SInt32 kSlicemaxanzahl = 400;

struct Bildrec {
    // ---- Window, tools and colours
    WindowRef Bildfenster{};         // the image window; nil in the batch, slideshow and browser modes
    ControlRef Vertikalschieber{};   // nil for a hidden movie record
    ControlRef Horizontalschieber{};
    WindowRef Werkzeugfenster{};     // tool box palette
    SInt16 Werkzeugcode{};           // current tool
    SInt16 Musterindex{};            // current fill pattern, 1 to 38
    SInt16 Stiftbreite{};            // pen width in pixels, 1 to 50
    SInt16 Vordergrundindex{};       // palette index of the foreground colour
    SInt16 Hintergrundindex{};       // palette index of the background colour; -1 none chosen
    RGBColor Vordergrundfarbe{};
    RGBColor Hintergrundfarbe{};
    WindowRef Farbenfenster{};       // colour palette
    WindowRef Musterauswahlfenster{};  // pattern palette
    WindowRef Koordinatenfenster{};  // coordinates palette
    SInt16 Koordinatenmodus{};       // state word of the coordinates palette
    // The values the coordinates palette last showed (a size when
    // Koordinatenletzteart is not 0), and the origin its positions are shown
    // from (image pixels, 1-based), picked by a click in the image while
    // Koordinatenursprungwahl is set.
    SInt16 Koordinatenletztex{};
    SInt16 Koordinatenletztey{};
    SInt16 Koordinatenletzteart{};
    bool Koordinatenursprungwahl{};
    SInt32 Koordinatenursprungh{};
    SInt32 Koordinatenursprungv{};

    // ---- Layers, pixels and selection
    SInt32 Aktlayer{};               // current layer, 0 the background
    SInt32 Layeranzahl{};            // layer table entries in use; 0 no layers
    Layerrec* Layerliste{};          // kLayermaxanzahl entries; nil without layers
    WindowRef Layerfenster{};        // layer palette
    SInt32 Layerverschiebungh{};     // the pointer tool's live drag of the current layer (image
    SInt32 Layerverschiebungv{};     // pixels; 0 when none): the window shows the layer moved by it
    GWorldPtr Bildgworld{};          // the image's pixels
    CTabHandle Bildfarbtabelle{};    // colour table of the indexed depths
    SInt32 Bildbreite{};             // at least 1 in a document
    SInt32 Bildhoehe{};
    SInt32 Bildtiefe{};              // 1, 2, 4, 8 or 32 in a document
    GWorldPtr Markierungsgworld{};   // floating (lifted) selection; nil when not lifted
    RgnHandle Markierungsregion{};   // the selection's shape in image pixels; nil without one
    PrvLongRect Markierungsrect;     // bounds of the selection in image pixels
    SInt16 Markierungsphase{};       // step of the marching ants
    bool Markierungrechteckig{};     // the selection is exactly its rectangle
    GWorldPtr Markierungsmaske{};    // opacity mask of the floating selection
    bool Markierungverschoben{};     // the floating selection was moved since it was lifted
    GWorldPtr Alphagworld{};         // alpha channel (8-bit grey, black opaque); nil without one
    CTabHandle Alphafarbtabelle{};

    // ---- Animation frames, palettes and bottom-bar controls
    Handle Filmframes{};             // frame list of an animation
    Handle Filmzusatzhandle{};       // data of an FLI or FLC file, to jump between frames
    OSType Filmtyp{};                // kind of animation; four blanks for none
    SInt32 Filmframeanzahl{};
    SInt16 Filmaktuellesframe{};     // index of the frame shown
    FSSpec Picsdatei{};              // the PICS file the frames came from (name empty otherwise)
    WindowRef Filmfenster{};         // film palette
    ControlRef Filmpalettensteuerung1{};
    ControlRef Filmpalettensteuerung2{};
    TEHandle Filmverzoegerungsfeld{};  // delay field of the film palette
    ControlRef Filmschieber{};       // scroll bar of the film palette
    ControlRef Filmknopf1{};         // the three animation buttons of the bottom bar
    ControlRef Filmknopf2{};
    ControlRef Filmknopf3{};
    ControlRef Zoomrausknopf{};
    ControlRef Zoomreinknopf{};
    bool Filmdragannehmbar{};        // a drag over the film palette carries a picture
    bool Filmdraghiliteaktiv{};      // its highlight is shown
    SInt32 Filmeinfuegeposition{};   // insertion position during a drag, -1 none
    SInt32 Filmzellenbreite{};       // width of one frame cell of the film palette
    SInt32 Filmdragquelle{};         // frame dragged out of the palette, -1 none
    ControlRef Filmverzoegerungalle{};   // film palette: the delay-for-all button,
    ControlRef Filmtransparenzoptionen{};  // the transparency options button,
    ControlRef Filmtransparenzbox{};     // the transparency, loop and apply-to-all check boxes
    ControlRef Filmschleifenbox{};
    ControlRef Filmallebox{};
    Rect Filmeinfuegerect{};             // the paste and delete icon buttons
    Rect Filmloeschrect{};
    bool Filmeinfuegenaktiv{};           // their state when last drawn
    bool Filmloeschenaktiv{};
    SInt32 Filmverzoegerung{};           // delay of frames that are not GIF-like, milliseconds
    ControlRef Infoknopf{};
    ControlRef Farbabgleichknopf{};
    WindowRef Bildinfofenster{};     // image-information palette
    TXNObject Bildinfotxnobjekt{};   // its text field
    Handle Kommentarhdl{};           // the image's comment text (UTF-8)
    // The information palette's link (unit popup, profile) and map
    // rectangles, and the outside metadata tool's listing of the file
    // (UTF-8), fetched at most once per image.
    Rect Bildinfolinkrect{};
    Rect Bildinfokartenrect{};
    Rect Bildinfoquellrect{};        // the map credit line (image-info palette, GPS page)
    Handle Metadatenlisting{};
    bool Metadatenlistinggeholt{};
    EventHandlerRef Bildinfotexthandlerref{};  // its text-input handler on the image window; nil none

    // ---- View, palette and undo
    double Zoomfaktorx{};            // window pixels per image pixel
    double Zoomfaktory{};
    SInt32 Srcoffsetx{};             // first image column and row shown
    SInt32 Srcoffsety{};
    RGBColor Bildpalette[256]{};     // entries 0 to 2^Bildtiefe - 1 used at the indexed depths
    SInt32 Undoindex{};
    Undoebene Undoebenen[kUndoebenenanzahl]{};
    SInt32 Undoanzahl{};             // levels kept, at most kUndomaxanzahl

    // ---- File, format and state
    Str255 Formatname;               // file format shown to the user
    SInt32 Bilddateigroesse{};       // size of the file in bytes
    double Aufloesungx{};            // pixels per inch
    double Aufloesungy{};
    bool Dateivorhanden{};           // Dateispec names a file that exists
    FSSpec Dateispec;                // the image's file; the untitled name for an untitled image
    HFSUniStr255 Unicodename;        // the file's Unicode name, used for the title
    SInt32 Unicodenamevorhanden{};
    OSType Formatcode{};             // four blanks by default
    SInt16 Markierungsmodus{};       // transfer mode used to stamp the floating selection
    bool Bildveraendert{};           // changed since opened or saved
    bool Framegeaendert{};           // the current frame changed since it was stored
    bool Cmykkonvertiert{};
    bool Labkonvertiert{};
    SInt32 Cmykdaten{};              // the reader delivered CMYK or Lab pixels
    SInt32 Labdaten{};
    SInt32 Farbmodus{};              // 1 bitmap, 2 indexed, 3 grey, 4 RGB, 5 CMYK
    bool Draghiliteaktiv{};
    bool Dragannehmbar{};
    bool Dragkopieren{};
    SInt32 Transparenzindex{};       // palette index of the transparent colour
    RGBColor Transparenzfarbe{};
    bool Transparenzaktiv{};         // the image has a transparent colour
    Handle Textinhalt{};             // characters of the text tool's box
    SInt32 Textschriftindex{};
    SInt32 Textausrichtung{};        // 0 left, 1 centred, 2 right
    SInt32 Textstil{};
    double Textgroesse{};            // points
    SInt32 Textglaettung{};
    PrvLongRect Textboxrect;         // empty when left equals right
    SInt16 Textschriftindex16{};     // 16-bit copies of Textschriftindex and Textstil
    SInt16 Textstil16{};
    SInt32 Exiforientierung{};       // 1 to 8
    ProcPtr Picttrackinghandler{};   // drag handlers of the window and the palettes
    ProcPtr Pictreceivehandler{};
    ProcPtr Texttrackinghandler{};
    ProcPtr Textreceivehandler{};
    ProcPtr Filmtrackinghandler{};
    ProcPtr Filmreceivehandler{};
    WindowRef Detailfenster{};       // detail palette
    double Detailzoom{};
    RgnHandle Detailregion{};
    WindowRef Referenzfenster{};     // navigator palette
    SInt32 Seitenindex{};            // page shown (from 0) of a multi-page file
    SInt32 Seitenanzahl{};           // 0 for a single image
    bool Bildausgegraut{};           // drawn dimmed while a conversion runs
    RGBColor Suchfarbe{};            // colour-replacement tool
    SInt16 Suchindex{};
    RGBColor Ersatzfarbe{};
    SInt16 Ersatzindex{};
    SInt16 Markierungshintergrundindex{};  // transparent index for pasting the selection
    RGBColor Markierungshintergrund{};     // transparent colour when stamping the selection
    SInt16 Markierungshintergrundaktiv{};
    SInt16 Pinselrund{};             // brush shape of the paint tools
    Handle Iptcdaten{};              // the image's IPTC record; nil when none
    GWorldPtr Referenzgworld{};      // thumbnail of the navigator palette
    SInt32 Vonmittezeichnen{};       // shapes are drawn from their centre

    // ---- Window layout and file links
    SInt32 Destoffsetx{};            // window position of the first shown pixel
    SInt32 Destoffsety{};
    Str31 Kurzname;                  // the file name cut to 31 bytes
    FSSpec Editdateispec;            // file of an application that asked to edit this image
    TEHandle Zoomeingabe{};          // zoom entry field of the bottom bar while open
    OSType Oeffnentyp{};             // type given by the open event; four blanks by default
    Movie Bildfilm{};                // movie of a movie document; kVerstecktesbildfilm hidden
    MovieController Filmcontroller{};
    Rect Filmrechteck{};
    FSSpec Farbprofilspec;
    bool Farbprofilaktiv{};
    FSSpec Cmykprofilspec;
    bool Cmykprofilaktiv{};
    bool Sonderfunktionaktiv{};
    SInt32 Sonderfunktion{};
    Handle Punktaufzeichnung{};      // recorded points of a tool
    bool Paletteumsortiert{};        // the palette was reordered on opening
    CTabHandle Screenfarbtabelle{};  // screen copies behind the tool-panel previews
    GWorldPtr Screengworld{};
    Rect Screenrect{};
    GWorldPtr Screenoriginalgworld{};
    SInt32 Screensrcx{};
    SInt32 Screensrcy{};
    double Screenzoomx{};
    double Screenzoomy{};
    bool Screenneuberechnen{};       // the screen copies must be rebuilt
    ProcPtr Hilfeinhaltupp{};        // help-tag, event, wheel and Services handlers
    EventHandlerUPP Bildeventupp{};
    EventHandlerUPP Bildscrollupp{};
    EventHandlerUPP Filmscrollupp{};
    EventHandlerRef Bildeventhandlerref{};
    EventHandlerUPP Serviceupp{};
    ExifInfo* Exifdaten{};           // nil without EXIF
    SInt32 Stempelquellex{};         // source point of the stamp tool; -1 none
    SInt32 Stempelquelley{};
    SInt32 Sonderfunktionpunktanzahl{};
    Point Sonderfunktionpunkte[kSonderfunktionpunktemax]{};
    GWorldPtr Cmykgworld{};          // CMYK copy of the pixels for CMYK saving
    Handle Xmphdl{};                 // the raw XMP packet read with the file
    void* Xmpdaten{};                // the XMP object made from it
    bool Orientierungskennung{};     // cleared when the orientation was corrected
    Handle Zusatzinfohdl{};          // extra data of the reader
    Handle Graukopie16{};            // 16-bit grey samples behind 8-bit grey pixels (processing/GreyCopy.h); nil none
    double Graukopieunten{};         // the sample shown as pixel 0
    double Graukopieoben{};          // the sample shown as pixel 255
    SInt32 Pfadanzahl{};
    Pfadeintrag Pfade[kPfademaxanzahl]{};
    TXNObject Texttxnobjekt{};       // the text box's editing object and frame
    TXNFrameID Texttxnframe{};
    EventHandlerRef Texteventhandlerref{};  // the text box's text-input handler on the window
    bool Texteventhandlerinstalliert{};
    bool Textlayerbearbeiten{};      // the open text field came from an existing text layer

    // ---- Tool panel, rulers and bottom bar
    SInt32 Werkzeugleistenhoehe{};   // 0 hidden, 100 shown
    ControlRef Werkzeugleistencontrols[kWerkzeugleistencontrolanzahl]{};
    Rect Labelrechtecke[8]{};        // the Finder-label squares of the tool panel
    // The picture-tool operator values 1 to 7 behind the panel's sliders
    // (index = slider reference - 1000).
    SInt32 Korrekturwerte[kKorrekturwerteanzahl]{};
    ProcPtr Korrekturaktionupp{};
    Rect Iconrechtecke[2]{};         // previous and next icons of the tool panel
    bool Ausrichtrasterzeigen{};
    SInt32 Labelwert{};              // the file's Finder label, 0 none
    char Finderkommentar[255]{};     // the file's Finder comment (UTF-8, not terminated)
    SInt32 Finderkommentarlaenge{};
    bool Finderkommentargeholt{};    // fetched with the file (else the information window asks for it)
    UInt32 Erstellungsdatum{};       // the file's creation date (seconds), when Erstellungsdatumgueltig
    bool Erstellungsdatumgueltig{};
    Handle Slices{};                 // Sliceanzahl entries of Sliceeintrag; nil without slices
    SInt32 Sliceanzahl{};
    SInt32 Sliceaktuell{};           // the current slice (drawn highlighted); out of range for none
    SInt32 Slicereferenzh{};         // the reference point marked with the slice tool (image pixels)
    SInt32 Slicereferenzv{};
    bool Slicereferenzgesetzt{};     // a reference point was marked
    bool Inbildliste{};              // linked into the list of image documents
    SInt32 Messmodus{};              // sub-mode of the measuring tool
    bool Ebeneausblenden{};
    GWorldPtr Linealgworldh{};       // drawn rulers
    GWorldPtr Linealgworldv{};
    Rect Einheitenknopfrect{};
    ControlRef Linealknopf{};
    ControlRef Linealknopf2{};       // cleared together with Linealknopf
    bool Fussleistevorhanden{};      // the window has the 32-pixel footer bar
    Rect Zoomfeldrect{};             // boxes of the footer bar
    Rect Seitenfeldrect{};
    Rect Infofeldrect{};
    Rect Bildnummerfeldrect{};
    void* Bildloadtask{};            // background loading task of the tool panel
    ControlRef Werkzeuggroesseregler{};
    Ptr Quelldatenptr{};             // source data block kept by a reader
    SInt32 Messpunkte[8]{};          // four measuring points (x, y)
    GWorldPtr Tempgworld{};          // copies while painting
    GWorldPtr Tempalphagworld{};
    Bildrec* Zugehoerigesbild{};     // alpha-channel view: the image whose alpha it shows
    // Georeferencing from GeoTIFF data: map units per pixel in x and y and
    // the map position of the tie point (pixel 0, 0); valid when set.
    bool Georeferenzgueltig{};
    double Geopixelgroessex{};
    double Geopixelgroessey{};
    double Geotiepunktx{};
    double Geotiepunkty{};

    // ---- Fields the foundation, the tools and the readers keep beside those
    // above: pixels and selection
    RGBColor Alphapalette[256]{};    // palette of the alpha buffer
    SInt32 Markierungvorhanden{};    // not 0 while there is a selection
    // tools and text
    SInt32 Vorherigeswerkzeug{};     // tool in use before the last change; -1 none
    double Messmassstab{};           // measuring scale
    SInt32 Messeinheit{};            // measuring unit
    SInt16 Textboxunterkante{};      // bottom edge of the text box
    SInt32 Textzeilenhoehe{};        // its line height
    SInt32 Polygonpunktanzahl{};     // points recorded by the polygon tool
    SInt32 Polygonpunkte[kPolygonpunktemax][2]{};  // their x, y in image pixels, in click order
    bool Kontextklickmodus{};        // the click mode the contextual menu switches on and off
    SInt32 Kontextklickart{};        // which click mode it is (2 from the contextual menu)
    bool Punkteaufzeichnen{};        // clicks record their image points in Punktaufzeichnung
    SInt32 Punktaufzeichnunganzahl{};  // points there: pairs of SInt32 x, y in image pixels, in recording order
    // keys: the palettes the Tab key hid (bit n for palette n) and where the
    // colour-table and pattern palettes stood
    UInt16 Tabversteckt{};
    Point Tabfarbenposition{};
    Point Tabmusterposition{};
    // view
    TXNFrameID Bildinfotxnframe{};   // frame of the information palette's text field
    SInt32 Bildinfoseite{};          // page of the information palette (5 the text page)
    SInt32 Detailletztex{};          // image position the detail palette last showed; -1 none
    SInt32 Detailletztey{};
    // file and resources
    OSType Dateityp{};               // file type
    FSSpec Quelldateispec;           // the source file
    bool Pixelveraendert{};          // the pixels changed
    SInt16 Pictresourceid{};         // an image opened from a 'PICT' resource: id, type, name
    OSType Pictresourcetyp{};
    Str255 Pictresourcename;
    bool Ausresource{};
    Str31 Sicherresname;             // resource name and id to save under
    SInt16 Sicherresid{};
    SInt32 Gelesenresid{};           // resource id the picture was read from; -1 none
    Str255 Resourcelabel;            // images from resource files: type, "_", id
    // compression of the source and the remembered save compression
    OSType Quellcodectyp{};
    SInt32 Quellcodec{};
    SInt16 Quelltiefe{};
    SInt32 Quellqualitaet{};         // spatial quality 0 to 1023
    SInt32 Quellqualitaetprozent{};
    bool Quellkompressiongueltig{};
    bool Quellkompressionzusatz{};
    bool Kompressionvorhanden{};     // remembered QuickTime codec settings
    OSType Kompressioncodectyp{};
    SInt32 Kompressionqualitaet{};
    SInt32 Kompressor{};
    bool Eigenejpegeinstellungen{};  // the image's own JPEG quality (Quellqualitaetprozent) is used
    bool Jpegunveraendert{};         // the pixels are still those of the image's JPEG file
    bool Eigenefilmkompression{};
    SInt32 Jpeg2000qualitaet{};
    SInt32 Jpegkodierung{};          // the image's own JPEG coding mode: 0 baseline, 1 progressive, 2 lossless
    // what the JPEG and TIFF readers keep of the source
    SInt32 Jpegsamplingh{};          // largest horizontal and vertical chroma sampling factors of the JPEG
    SInt32 Jpegsamplingv{};
    bool Jpegprogressiv{};           // the size came from the library rather than a baseline frame header
    bool Jpegvierkomponenten{};      // four-component (CMYK or YCCK) JPEG, pixels stored inverted
    Ptr Exifsegment{};               // the EXIF APP1 payload as read, from "Exif" on; nil when none
    SInt32 Exifsegmentlaenge{};
    SInt32 Unreduziertebreite{};     // file size of an image decoded reduced; 0 when decoded at full size
    SInt32 Unreduziertehoehe{};
    SInt32 Tifforientierung{};       // Orientation tag of the TIFF directory read; 0 when none
    SInt32 Gamma{};
    SInt16 Transfermodus{};          // stored transfer mode
    // colour profile
    SInt16 Farbprofilordnervol{};    // folder of the colour profile
    SInt32 Farbprofilordnerid{};
    Str255 Farbprofilname;
    SInt32 Farbprofilart{};          // 5 = profile given by file
    bool Farbabgleich{};             // colour matching is on for this image
    // animation
    bool Filmschleife{};             // loop flag and count
    SInt32 Filmschleifenanzahl{};
    bool Filmlaeuft{};               // the animation is playing
    bool Filmbeschaeftigt{};         // its frames are being stepped for output: playback waits
    SInt32 Filmnaechsteszeit{};      // while playing: tick count when the next frame is due
    // notes the reader left for the user
    bool Lesernotizanstehend{};      // a reader note is pending
    bool Lesernotizgezeigt{};        // and has been shown
    bool Ganzgelesen{};              // its reader read every pixel from the file (pv::reading)
    SInt32 Iptcnotizanstehend{};     // cleared when shown
    SInt32 Transparenznotizgezeigt{};
    SInt32 Profilfragegestellt{};
    // other
    SInt16 Mobilnetzcode{};          // operator-logo images: mobile network code
    SInt16 Mobillandcode{};          // and mobile country code
    SInt32 Splitsetnummer{};         // not 0 for channel images made by splitting
    SInt32 Kanalnummer{};            // the channel such an image holds: 0-2 red, green, blue; 10-13 C, M, Y, K
    SInt32 Dekodierzeit{};           // stopwatch: start ticks while running, then milliseconds
    Str255 Smptezeitcode;            // a motion-picture frame's SMPTE time code ("10:00:00:01"); empty none
    Str255 Smpteuserbits;            // and its user bits
    SInt16 Zellversatzx{};           // a cel's position on its sheet (KiSS cells)
    SInt16 Zellversatzy{};
    bool Zellversatzgesetzt{};       // the two offsets above were read or set

    Bildrec* Naechstes{};            // next record of the list (the record's last field)
};

// The record is plain data: zero-filled it is a valid empty record, and it
// is freed without running any code of its own.
static_assert(std::is_trivially_destructible_v<Bildrec>);
static_assert(std::is_trivially_copyable_v<Bildrec>);

// Dummy head of the list of image documents: a zero-filled record that is
// never shown; the first document is its Naechstes.
extern Bildrec* G_anfbildptr;

// Allocates a zero-filled record into `bild` (nil when memory is short; no
// alert). Also used for the dummy head of the image list.
void Initbildptr(Bildrec*& bild);
// Frees a record made by Initbildptr and sets the variable to nil; nil is
// accepted. Nothing it points to is freed, and the list is not touched.
void Disposebildptr(Bildrec*& bild);

