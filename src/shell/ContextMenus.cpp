// Contextual menus: the frame of one interaction (build, show, tear down,
// run), the shared building blocks and the menus of every window kind but
// the browser (shell/BrowserContextMenu.cpp), with what their items do.
#include "shell/ContextMenus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "browser/BrowserOpening.h"
#include "browser/BrowserWindow.h"
#include "browser/EmailFiles.h"
#include "browser/ExifDates.h"
#include "browser/FolderSorting.h"
#include "processing/PictHandles.h"
#include "records/BrowserRecords.h"
#include "bridges/ColorPicker.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvSystemHelpers.h"
#include "bridges/PrvMovieExport.h"
#include "effects/Channels.h"
#include "effects/DateStamp.h"
#include "effects/SelectionExpand.h"
#include "fileio/Save.h"
#include "metadata/Exif.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "shell/Clipboard.h"
#include "windows/PageParameterDialogs.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/MenuHelpers.h"
#include "foundation/NotAvailable.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "shell/WindowActivation.h"
#include "foundation/WindowLookup.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/WindowProxy.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/SettingsRecords.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "printing/Acquisition.h"
#include "slideshow/StoryboardEditing.h"
#include "slideshow/StoryboardFiles.h"
#include "slideshow/StoryboardWindow.h"
#include "processing/ColourModes.h"
#include "shell/ContextMenuBuild.h"
#include "shell/ImageEditCommands.h"
#include "shell/MenuDispatch.h"
#include "shell/SmallDialogs.h"
#include "records/SlideshowRecords.h"
#include "tools/WindowDrawingHelpers.h"
#include "tools/ImageInfoPalette.h"
#include "tools/ImageInformationTexts.h"
#include "tools/PencilEraser.h"
#include "tools/Slices.h"
#include "tools/SpecialFunctions.h"
#include "tools/ToolHelpers.h"
#include "tools/ImageWindowSize.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/LayoutEditing.h"
#include "windows/SelectionEnd.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"
#include "windows/ClipboardWindow.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Menus.h"

// Handles one contextual click from the build of the menu to the chosen command.
// Klickinkontextmenue has the menus built for the clicked window, shows them, takes them down and
// then runs the choice. As items are appended, Bau records a code for each position in a table,
// and the run looks the position up there, so the visible text never decides what happens.
// Artsuchen finds the window kind both for the build and for the run. What a code alone cannot
// carry, such as the clicked slice, the clicked pixel or the images offered for combining, waits
// in globals that are meaningful just until the next build.
SInt16 G_sliceindex = 0;
// Images offered by the items with code 65, in menu order. The records are not owned here, and the
// array is refilled by each build of an image menu.
Bildrec* L_combinearr[10]{};
// Menu position of the first combine item; the run subtracts it from the chosen position to get
// the index in L_combinearr.
SInt16 L_combineoff = 0;
// Number of items that stand before the list of open images in a layout's menu, so the first image
// is at the position one higher.
SInt16 G_contextstart = 0;
Handle G_contextordner = nullptr;
SInt32 G_contexty = 0;

using namespace pv::shell::context;

namespace {

constexpr SInt16 kSliceTool = 25;
constexpr SInt16 kHelpMenu = 172;
constexpr SInt16 kFileMenu = 160;
constexpr SInt16 kSaveItem = 13;
constexpr SInt32 kScrapAbsent = -102;
constexpr OSType kTiffFormat = FourCC("TIFF");
constexpr OSType kPictFlavour = FourCC("PICT");
constexpr OSType kTextFlavour = FourCC("TEXT");
constexpr UInt16 kUpArrowGlyph = 104;
constexpr SInt16 kJpegMailQuality = 85;

Parameterrec& Prefs() { return *G_origingParameterPtr; }

// ---- Window kinds

enum class Art { keine, bild, browser, liste, layout, clipboard, storyboard, slideshow };

// Just the pointer that belongs to `art` is set. The list, clipboard and slideshow kinds have no
// record and leave all of them nil.
struct Fensterart {
    Art art = Art::keine;
    Bildrec* bild = nullptr;
    Browserrec* browser = nullptr;
    Layoutrec* layout = nullptr;
    Storyboardrec* storyboard = nullptr;
};

// The kinds in the order the contextual menus try them.
Fensterart Artsuchen(WindowRef window) {
    Fensterart f;
    if (!window) return f;
    Bildrec* bild = nullptr;
    // The first kind that matches wins, so the order of these tests matters. The window need not
    // be the image's main one, which is why Bildmenue compares it with Bildinfofenster.
    if (Bildfenstersuchen(bild, window) && bild) return Fensterart{Art::bild, bild};
    Browserrec* browser = nullptr;
    if (Browsersuchen(browser, window) && browser) {
        f.art = Art::browser;
        f.browser = browser;
        return f;
    }
    if (Listefenstersuchen(window)) return Fensterart{Art::liste};
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window) && layout) {
        f.art = Art::layout;
        f.layout = layout;
        return f;
    }
    if (Clipboardfenstersuchen(window)) return Fensterart{Art::clipboard};
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window) && storyboard) {
        f.art = Art::storyboard;
        f.storyboard = storyboard;
        return f;
    }
    if (Slideshowfenstersuchen(window)) return Fensterart{Art::slideshow};
    return f;
}

// The clicked window comes forward before the menu shows, unless it already
// belongs to what is in front.
void Aktivieren(WindowRef window, const Fensterart& f) {
    WindowRef vorne = FrontWindow();
    // A window of no known kind is not brought forward, as no menu items will be built for it.
    if (!window || window == vorne || f.art == Art::keine) return;
    if (f.art == Art::browser) {
        Browserrec* vornebrowser = nullptr;
        // A browser can have four windows. When one of them is in front already, a click in
        // another leaves the order of the windows as it is.
        if (vorne && Browsersuchen(vornebrowser, vorne) && vornebrowser == f.browser &&
            (vorne == f.browser->Browserfenster || vorne == f.browser->Previewfenster ||
             vorne == f.browser->Subfenster || vorne == f.browser->Iptcfenster))
            return;
    }
    if (f.art == Art::bild && Isteseinbildfenster(f.bild, vorne)) return;
    // The old front window is deactivated first, so two windows are not active at the same time.
    Fensterdeaktivieren(vorne);
    Fensteraktivieren(window);
}

Point Lokal(WindowRef window, Point global) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GlobalToLocal works with the current port, so the window's port is set for the conversion
    // and the previous one put back afterwards.
    SetPortWindowPort(window);
    GlobalToLocal(&global);
    SetPort(alt);
    return global;
}

bool Hatfilm(const Bildrec* b) { return b->Bildfilm != nullptr; }
// Bildfilm can hold the marker kVerstecktesbildfilm instead of a movie. Hatfilm counts the marker
// as a film, while this test does not, so movie export is not offered for it.
bool Echterfilm(const Bildrec* b) { return b->Bildfilm && b->Bildfilm != kVerstecktesbildfilm; }
bool Hatmarkierung(const Bildrec* b) { return b->Markierungsregion != nullptr; }

// The image pixel under a window-local point, without keeping it inside
// the image (the tools' conversion clamps): false when the point lies
// beside the image.
bool Bildpunkt(const Bildrec* b, Point lokal, SInt32& x, SInt32& y) {
    // A zoom of zero would be a division by zero below, so such a record has no pixel under the
    // mouse.
    if (b->Zoomfaktorx <= 0 || b->Zoomfaktory <= 0) return false;
    // Undoes the drawing offset, then the zoom, then the scroll position. With h = 110,
    // Destoffsetx = 10, Zoomfaktorx = 2 and Srcoffsetx = 30 the result is 100 / 2 + 30 = 80.
    const double fx = (double(lokal.h) - b->Destoffsetx) / b->Zoomfaktorx + b->Srcoffsetx;
    // The vertical way also takes off the height of the tool bar, which lies above the image in
    // the same window.
    const double fy = (double(lokal.v) - b->Destoffsety - b->Werkzeugleistenhoehe) / b->Zoomfaktory + b->Srcoffsety;
    // The test is made on the fractions: cut to an integer first, -0.5 would become 0 and pass as
    // the first column.
    if (fx < 0 || fy < 0 || fx >= b->Bildbreite || fy >= b->Bildhoehe) return false;
    Punktingrafikumrechnenxy(b, lokal, x, y);
    // The converted values are tested again, because they and not the fractions above are what the
    // caller uses as a pixel.
    return x >= 0 && x < b->Bildbreite && y >= 0 && y < b->Bildhoehe;
}

// The EXIF thumbnail: IFD 1 holds tag 513 (JPEGInterchangeFormat).
bool Hatexifvorschau(const Bildrec* b) { return b->Exifdaten && ExifHasTag(b->Exifdaten, kExifIfd1, 513); }

bool Hatxmpvorschau(const Bildrec* b) {
    if (!b->Xmphdl || !*b->Xmphdl) return false;
    // The view looks straight into the handle's block and takes its length from the handle, as the
    // data need not end in a zero byte. It must not outlive this search.
    const std::string_view xmp(*b->Xmphdl, std::size_t(GetHandleSize(b->Xmphdl)));
    // This is a plain text search for either of two prefixes; the XML is not parsed, so a
    // thumbnail under another prefix is not found.
    return xmp.find("<xapGImg:image>") != std::string_view::npos || xmp.find("<xmpGImg:image>") != std::string_view::npos;
}

// Compares sizes and not positions. A selection of another shape does not count even if its bounds
// fill the image, so Select All is still offered for it.
bool Waehltganzesbild(const Bildrec* b) {
    return Hatmarkierung(b) && b->Markierungrechteckig &&
           b->Markierungsrect.right - b->Markierungsrect.left == b->Bildbreite &&
           b->Markierungsrect.bottom - b->Markierungsrect.top == b->Bildhoehe;
}

// ---- The image document's menu

void Bildmenue(Bau& bau, Bildrec* b, WindowRef window, const EventRecord& event, AEDesc& auswahl) {
    // Each block of items may begin with Separator without knowing whether the blocks before it
    // added anything, since Separator puts no line at the top or after another line.
    const bool markierung = Hatmarkierung(b);
    if (markierung) {
        bau.Add(1);
        bau.Add(2);
    }
    if (b->Georeferenzgueltig) bau.Add(158);
    // The length call reports a missing flavour as a negative code, so the test is for that code
    // and not for a length of zero.
    if (Prvgetscraplength(kPictFlavour) != kScrapAbsent && !Hatfilm(b)) bau.Add(3);
    if (markierung) bau.Add(4);
    if (!Hatfilm(b) && !Waehltganzesbild(b)) bau.Add(5);
    if (markierung) {
        bau.Add(150);
        bau.Separator();
        bau.Add(33);
        bau.Add(34);
        bau.Add(153);
        if (b->Bildtiefe == 32) bau.Add(173);
        bau.Separator();
        bau.Add(168);
        const SInt32 breite = b->Markierungsrect.right - b->Markierungsrect.left;
        const SInt32 hoehe = b->Markierungsrect.bottom - b->Markierungsrect.top;
        // The selection also travels as a picture in the descriptor that ContextualMenuSelect
        // receives. AECreateDesc copies the bytes, so the handle is locked just for that call and
        // disposed at once. Without a picture the descriptor stays empty and the menu still
        // appears.
        if (Handle bild = Picthandleerzeugen(b, breite, hoehe, 72, 72)) {
            HLock(bild);
            AECreateDesc(kPictFlavour, *bild, GetHandleSize(bild), &auswahl);
            DisposeHandle(bild);
        }
    }
    if (b->Seitenanzahl > 1 && b->Formatcode == kTiffFormat) {
        bau.Separator();
        bau.Add(55);
    }
    if (b->Werkzeugcode == kSliceTool) {
        SInt16 teil = 0;
        SInt32 index = -1;
        if (Klickinvorhandenenslice(b, Lokal(window, event.where), teil, index, true) && index >= 0) {
            bau.Separator();
            bau.Add(47);
            bau.Add(46);
            // Items 46 and 47 carry no slice number of their own; they read this index when they
            // run.
            G_sliceindex = SInt16(index);
        }
        const bool slices = b->Sliceanzahl > 0;
        if (!slices) {
            bau.Separator();
            bau.Add(52);
        }
        bau.Separator();
        if (slices) bau.Add(48);
        bau.Add(49);
        if (slices) {
            bau.Separator();
            bau.Add(53);
            bau.Separator();
            bau.Add(88);
        }
    }
    if (b->Dateivorhanden) {
        bau.Separator();
        bau.Add(109);
        bau.Separator();
        // The glyph goes on the last item of the menu, so it is set just when Add really appended
        // one.
        if (bau.Add(123)) SetMenuItemKeyGlyph(bau.menu, bau.Count(), kUpArrowGlyph);
        bau.Separator();
        bau.Add(170);
    }
    if (b->Exifdaten) {
        bau.Separator();
        bau.Add(125);
        if (Hatexifvorschau(b)) {
            bau.Separator();
            bau.Add(186);
        }
    }
    if (Hatxmpvorschau(b)) {
        bau.Separator();
        bau.Add(187);
    }
    if (!Hatfilm(b)) {
        bau.Separator();
        bau.Add(18);
        SInt32 x = 0, y = 0;
        // The point is converted in the image's main window even when the click was in another
        // window of the same document. Beside the image the item for the pixel's colour is left
        // out.
        if (b->Bildfenster && Bildpunkt(b, Lokal(b->Bildfenster, event.where), x, y)) {
            bau.Add(19);
            G_contextpointvalid = true;
            // A Point holds v before h, so y comes first. The run reads it back as h and v for
            // item 19.
            G_contextpoint = Point{SInt16(y), SInt16(x)};
        }
        bau.Add(96);
    }
    if (window && window == b->Bildinfofenster) {
        bau.Separator();
        // The item offered is the one that changes the present state: 56 turns the percent display
        // off and 57 turns it on.
        bau.Add(Prefs().Showcompressioninpercent ? 56 : 57);
    }
    // Cleared on every build, so no pointer to an image closed in the meantime is left from an
    // earlier menu.
    std::fill(std::begin(L_combinearr), std::end(L_combinearr), nullptr);
    if (b->Alphagworld && b->Bildtiefe == 32) {
        SInt32 n = 0;
        // Partners must be 32 bits deep and have exactly this image's width and height, and the
        // array has room for ten. The walk starts at the record after G_anfbildptr, as do the
        // other walks of this list here.
        for (Bildrec* a = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; a && n < 10; a = a->Naechstes) {
            if (a == b || a->Bildtiefe != 32 || a->Bildbreite != b->Bildbreite || a->Bildhoehe != b->Bildhoehe)
                continue;
            if (n == 0) {
                bau.Separator();
                // Taken after the separator and before the first partner. With 14 items present
                // the offset is 15, so a choice of item 16 means slot 1.
                L_combineoff = SInt16(bau.Count() + 1);
            }
            // The slot is filled in the same pass as the item is added; this keeps slots and menu
            // positions in step.
            L_combinearr[n++] = a;
            Str255 text;
            PVGetIndString(text, kKontexttexte, 65);
            text.append(' ');
            bau.AddNamed(text, Bildanzeigename(a), 65);
        }
    }
    // For the marker value the menu offers the settings, sizes and start of a recording instead of
    // the editing items that need an image without film.
    if (b->Bildfilm == kVerstecktesbildfilm) {
        bau.Add(79);
        bau.Add(80);
        bau.Separator();
        bau.Add(81);
        bau.Add(82);
        bau.Add(83);
        bau.Separator();
        bau.Add(84);
        // Again just the opposite of the present setting is offered: 159 switches it on, 160 off.
        bau.Add(Prefs().Saveplayduringrecord ? 160 : 159);
        bau.Separator();
        bau.Add(85);
    }
    if (b->Dateivorhanden) {
        bau.Separator();
        bau.Add(118);
    }
    if (!Hatfilm(b)) {
        bau.Separator();
        bau.Add(119);
        Str255 datum;
        Getexifdate(b, datum);
        // An empty text means that there is no EXIF date, and then neither the stamp nor its
        // options are offered.
        if (!datum.empty()) {
            bau.Separator();
            bau.Add(87);
            bau.Add(86);
        }
        bau.Separator();
        bau.Add(b->Punkteaufzeichnen ? 60 : 59);
        if (b->Punktaufzeichnunganzahl > 0) {
            bau.Add(62);
            bau.Add(61);
            bau.Add(77);
        }
        bau.Separator();
        bau.Add(126);
    }
    if (Echterfilm(b)) {
        bau.Separator();
        bau.Add(195);
    }
}

// ---- The other kinds' menus

void Layoutmenue(Bau& bau, Layoutrec* layout, Point lokal) {
    if (Handle platziert = Layoutbildsuchen(layout, lokal)) {
        // The picture under the mouse becomes the layout's selection here, because the command
        // later asks the layout for its selection and not for this handle.
        Bild_selektieren(layout, platziert);
        bau.Add(30);
        bau.Add(31);
        bau.Separator();
        for (SInt16 code = 39; code <= 45; ++code) bau.Add(code);
        bau.Separator();
        bau.Add(99);
        bau.Add(100);
        bau.Separator();
    }
    if (G_anfbildptr && G_anfbildptr->Naechstes) {
        // Must be taken directly before the images are appended. With 14 items before them, the
        // first image is item 15.
        G_contextstart = bau.Count();
        Str255 anfang;
        PVGetIndString(anfang, kKontexttexte, 32);
        // All images share code 32. The run tells them apart by walking the same list in the same
        // order, so both walks must treat the records alike.
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) bau.AddNamed(anfang, Bildanzeigename(b), 32);
        bau.Separator();
    }
    bau.Add(11);
    bau.Separator();
    bau.Add(169);
}

void Storyboardmenue(Bau& bau, Storyboardrec* sb, Point lokal) {
    SInt32 erste = -1, letzte = -1, anzahl = 0, zeile = -1, spalte = -1;
    bool gefuellt = false;
    Storyboardgetcolumncounters(sb, 0, erste, letzte, anzahl);
    // When no cell is hit the row is set to -1, and the items that insert and delete a row are
    // left out.
    if (!Storyboardzelleuntermausholen(sb, lokal, spalte, zeile, gefuellt)) zeile = -1;
    if (anzahl > 0) {
        bau.Add(21);
        bau.Add(22);
        bau.Add(27);
        bau.Separator();
    }
    if (Storyboardselectionavailable(sb)) {
        bau.Add(25);
        bau.Separator();
    }
    if (zeile != -1 && anzahl > 0) {
        // The row is stored in the table entry of the item just added, so the command uses the row
        // that was clicked and need not look for it again.
        if (bau.Add(23)) bau.tabellea->Setzen(bau.Count()).argument = SInt16(zeile);
        if (bau.Add(24)) bau.tabellea->Setzen(bau.Count()).argument = SInt16(zeile);
        bau.Separator();
    }
    bau.Add(26);
    bau.Separator();
    bau.Add(58);
}

void Slideshowmenue(Bau& bau) {
    // Nothing while the show fills the screen (its menu bar is hidden).
    if (!IsMenuBarVisible()) return;
    // Codes 135 to 142 stand for transparencies of 0 to 70 in steps of ten. The item of the
    // current value gets the check mark: at 30 that is k = 3, code 138.
    for (SInt16 k = 0; k <= 7; ++k)
        if (bau.Add(SInt16(135 + k)) && Prefs().Slideshowtransparency == 10 * k)
            CheckMenuItem(bau.menu, MenuItemIndex(bau.Count()), true);
}

// ---- Running the image document's items

// Recorded points as lines of text on the clipboard.
void Punktekopieren(Bildrec* b) {
    // The count is held to what the block can contain. A point takes two SInt32, which is 8 bytes,
    // so a block of 20 bytes yields at most 2 points whatever the record says.
    const SInt32 anzahl =
        b->Punktaufzeichnung
            ? std::min<SInt32>(b->Punktaufzeichnunganzahl, SInt32(GetHandleSize(b->Punktaufzeichnung) / Size(8)))
            : 0;
    // Leaves before the scrap is cleared, so without points the clipboard keeps its contents.
    if (anzahl <= 0) return;
    std::string text;
    const auto* punkte = reinterpret_cast<const SInt32*>(*b->Punktaufzeichnung);
    for (SInt32 i = 0; i < anzahl; ++i) {
        const SInt32 x = punkte[2 * i], y = punkte[2 * i + 1];
        Str255 xt, yt, untent, leer;
        Koordinatenumrechnen(x, y, xt, yt, b);
        // The row is converted a second time as counted from the bottom edge: in an image 100
        // high, y = 0 becomes 99. The x text of this call is not used.
        Koordinatenumrechnen(x, b->Bildhoehe - y - 1, leer, untent, b);
        text += xt.str() + '\t' + yt.str() + '\t' + untent.str();
        if (b->Georeferenzgueltig) {
            Str255 gx, gy;
            // Image rows count downwards while the map's y grows upwards, so x is added to the tie
            // point and y is subtracted from it.
            Extendedinstring(x * b->Geopixelgroessex + b->Geotiepunktx, 0, gx, true);
            Extendedinstring(b->Geotiepunkty - y * b->Geopixelgroessey, 0, gy, true);
            text += '\t' + gx.str() + '\t' + gy.str();
        }
        text += '\r';
    }
    // The old contents go first; otherwise other flavours of an earlier copy would stay beside the
    // new text.
    Prvzeroscrap();
    Prvputscrap(SInt32(text.size()), kTextFlavour, text.data());
}

// Sends the image by e-mail: its file, saved first when it changed; an
// untitled image as a JPEG copy in the temporary folder.
void Bildmailen(Bildrec* b) {
    if (b->Dateivorhanden) {
        if (b->Bildveraendert) {
            Menuebehandlung(kFileMenu, kSaveItem, 0, false);
            // Still marked as changed means that the save was cancelled or failed. Nothing is sent
            // then, as the file would not match what is on screen.
            if (b->Bildveraendert) return;
        }
        Browseremailfiles(nullptr, &b->Dateispec, 0);
        return;
    }
    SInt16 vol = 0;
    SInt32 ordner = 0;
    if (FindFolder(kOnSystemDisk, kTemporaryFolderType, true, &vol, &ordner) != noErr) return;
    Str255 name(b->Dateispec.name);
    if (name.view().find(".jpg") == std::string_view::npos) name.append(".jpg");
    FSSpec ziel{};
    // For a file that does not exist yet FSMakeFSSpec returns fnfErr and still fills in the spec,
    // so that result is normal here.
    FSMakeFSSpec(vol, ordner, name, &ziel);
    // The copy is written with its own settings; the document keeps its
    // format, resolution and name.
    const OSType format = b->Formatcode;
    const bool eigene = b->Eigenejpegeinstellungen;
    const SInt32 qualitaet = b->Quellqualitaetprozent, kodierung = b->Jpegkodierung;
    const double ax = b->Aufloesungx, ay = b->Aufloesungy;
    const FSSpec spec = b->Dateispec;
    // The save gets a copy, so the stored preferences cannot be altered through this argument.
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    // Every field set from here to the save has its old value kept above and put back after it,
    // whether the save worked or not. A further temporary change needs the same two steps.
    b->Formatcode = FourCC("JPEG");
    b->Eigenejpegeinstellungen = true;
    b->Quellqualitaetprozent = kJpegMailQuality;
    b->Jpegkodierung = 0;
    b->Aufloesungx = b->Aufloesungy = 72;
    b->Dateispec = ziel;
    HFSUniStr255 unicode{};
    SInt32 unicodeflag = 0;
    const bool gespeichert = Bildspeichern(b, ziel, unicode, unicodeflag, false, true, false, true, 0, false, einstellungen);
    b->Formatcode = format;
    b->Eigenejpegeinstellungen = eigene;
    b->Quellqualitaetprozent = qualitaet;
    b->Jpegkodierung = kodierung;
    b->Aufloesungx = ax;
    b->Aufloesungy = ay;
    b->Dateispec = spec;
    if (gespeichert) Browseremailfiles(nullptr, &ziel, 0);
    // The copy is not the document's own file, so the document still counts as unsaved.
    b->Bildveraendert = true;
}

void Bildausfuehren(Bildrec* b, SInt16 code, SInt16 item) {
    // The code selects the command; the menu position `item` is needed just for code 65, where
    // several items share one code. A code without a case does nothing.
    switch (code) {
        case 1: return M_aktbildcut(b);
        case 2: return M_aktbildcopy(b);
        case 3: return M_aktbildpaste(b, 0, 0, 0);
        case 4: return M_aktbildclear(b);
        case 5: return M_aktbildselectall(b);
        case 18: return Copycurrentcolorashtml(b);
        case 19: {
            SInt16 index = 0;
            RGBColor farbe{};
            Punktfarbeholen(b, G_contextpoint.h, G_contextpoint.v, index, farbe, 1);
            return Copyrgbcolorashtml(b, farbe);
        }
        case 33: return M_aktbildtrimselection(b);
        case 34: return Expandcontractselection(b);
        case 46: {
            // The index comes from a global set during the build, so it is checked against the
            // current slices before it is used.
            if (!b->Slices || G_sliceindex < 0 || G_sliceindex >= b->Sliceanzahl) return;
            Sliceframeszeichnen(b);
            // The pointer is taken after the drawing call, because a call that allocates memory
            // may move the handle's block.
            auto* slices = reinterpret_cast<Sliceeintrag*>(*b->Slices);
            // The slice's name and link go with it.
            if (slices[G_sliceindex].text1) DisposeHandle(slices[G_sliceindex].text1);
            if (slices[G_sliceindex].text2) DisposeHandle(slices[G_sliceindex].text2);
            // Closes the gap: with 4 slices and index 1, entries 2 and 3 move to 1 and 2, and the
            // count becomes 3.
            std::copy(slices + G_sliceindex + 1, slices + b->Sliceanzahl, slices + G_sliceindex);
            --b->Sliceanzahl;
            // The last entry has moved down, so its old place still names the same text handles.
            // Clearing it leaves each handle with one owner.
            slices[b->Sliceanzahl] = Sliceeintrag{};
            return Sliceframeszeichnen(b);
        }
        case 47: return Editsliceurl(b, G_sliceindex);
        case 48: return Savecurrentslices(b);
        case 49: return Opencurrentslices(b);
        case 52: return Createdslicedimage(b);
        case 53: return Deleteallslices(b);
        case 55: return Segmenttifffile(b);
        case 56:
        case 57:
            // One assignment serves both items: 57 gives true and 56 gives false. The info window
            // is then invalidated so that it shows the new form.
            Prefs().Showcompressioninpercent = code == 57;
            return Invalfenster(b->Bildinfofenster);
        case 59: b->Punkteaufzeichnen = true; return;
        case 60: b->Punkteaufzeichnen = false; return;
        // Only the count is reset; the block with the points stays allocated.
        case 61: b->Punktaufzeichnunganzahl = 0; return;
        case 62: return Punktekopieren(b);
        case 65: {
            const SInt32 slot = item - L_combineoff;
            if (slot >= 0 && slot <= 9 && L_combinearr[slot]) Combinewithalpha(b, L_combinearr[slot], true, 0);
            return;
        }
        case 77: return Drawrecordedpoints(b);
        case 79: return SeqGrabVideoSettingsDialog(b->Bildfenster);
        case 80: return SeqGrabSoundSettingsDialog(b->Bildfenster);
        case 81: return SeqGrabSetVideoSize(b->Bildfenster, 1);
        // The third size passes 4 and not 3.
        case 82: return SeqGrabSetVideoSize(b->Bildfenster, 2);
        case 83: return SeqGrabSetVideoSize(b->Bildfenster, 4);
        case 84: return SeqGrabRecordMovie(b->Bildfenster, Prefs().Saveplayduringrecord != 0);
        case 85: return Graboptions();
        case 86: return Datetimeoptions();
        case 87: return Insertdatetime(b);
        case 88: return Copyslicesasmap(b);
        case 96:
            b->Kontextklickmodus = true;
            b->Kontextklickart = 2;
            return;
        case 109: return Viewallopenwindowsinslideshow();
        case 118: {
            Activatefinder();
            AliasHandle alias = nullptr;
            OSErr err = Newaliasfuerfile(b->Dateispec, alias);
            if (err == noErr && alias) {
                err = PrvRevealInFinder(alias);
                DisposeHandle(reinterpret_cast<Handle>(alias));
            } else if (err == noErr) {
                // A call that succeeds without giving an alias is treated as a missing file, so
                // the user still gets a message below.
                err = fnfErr;
            }
            // Nothing shown in a file manager is said.
            if (err != noErr) Systemalrtausfuehren(err, b->Dateispec.name, 0);
            return;
        }
        case 119: return Bildmailen(b);
        case 123: {
            // A browser on the image's folder (the browser takes the folder's
            // own directory id, the image's parent id).
            Str63 name;
            SInt32 eltern = 0;
            // Looks up the name of the folder that holds the image. When that fails there is
            // nothing to open a browser on, and the user is told.
            if (!Getparidandname(b->Dateispec.vRefNum, b->Dateispec.parID, name, eltern)) {
                Systemalrtausfuehren(fnfErr, Str255(b->Dateispec.name), 0);
                return;
            }
            FSSpec ordner{};
            ordner.vRefNum = b->Dateispec.vRefNum;
            ordner.parID = b->Dateispec.parID;
            ordner.name = Str63(name);
            Browserrec* browser = nullptr;
            // False with the browser that shows the folder already, brought forward.
            if (!Neuerbrowser(browser, ordner) && !browser) Systemalrtausfuehren(fnfErr, Str255(name), 0);
            return;
        }
        case 125: return Copyexiftoscrap(b);
        case 126: {
            RGBColor neu = Prefs().Picturecolorframe;
            // The dialog writes into a copy, so cancelling leaves the preference as it was.
            if (GetColor(Point{0, 0}, Str255(), &Prefs().Picturecolorframe, &neu)) {
                Prefs().Picturecolorframe = neu;
                Invalfenster(b->Bildfenster);
            }
            return;
        }
        case 150: return Markierungloeschen(b, true, true);
        case 153: {
            // The new image is made by way of the clipboard, so this command replaces what was on
            // it.
            M_aktbildcopy(b);
            const UInt8 vektor = Prefs().Vectorizescale;
            // The setting is zero just for the paste and is restored below on success and failure
            // alike.
            Prefs().Vectorizescale = 0;
            Bildrec* neu = nullptr;
            // The call can report success and still leave `neu` nil, so both are tested before the
            // new image is marked as changed.
            if (Clipboardholen(neu, true, 0, 0, 0, -1, nullptr) && neu) Bildgeaendert(neu, true, false, false, false);
            Prefs().Vectorizescale = vektor;
            return;
        }
        case 158: return Copygeo(b);
        case 159: Prefs().Saveplayduringrecord = 1; return;
        case 160: Prefs().Saveplayduringrecord = 0; return;
        case 168: return Countpixelsofselection(b);
        case 170: {
            // The rename works on a copy of the spec. If it fails or is cancelled, the document
            // keeps its old name.
            FSSpec spec = b->Dateispec;
            if (Browserfilerename(spec) != noErr) return;
            b->Dateispec = spec;
            SInt32 vorhanden = 0;
            if (PrvGetLongName(spec, b->Unicodename, vorhanden, nullptr) == noErr) b->Unicodenamevorhanden = 1;
            b->Dateivorhanden = vorhanden != 0;
            // The window title and the proxy icon both depend on the spec, so both are renewed
            // after a rename.
            Fensternamesetzen(spec, b->Dateivorhanden, b->Bildveraendert, b->Bildfenster, b);
            SetWindowProxyFSSpec(b->Bildfenster, &spec);
            return;
        }
        case 173: return Selectionintograyscale(b);
        case 186: return Showexifthumbail(b);
        case 187: return Showxmpthumbail(b);
        case 195: {
            const OSErr status = PrvExportMovieFile(b->Dateispec);
            // Cancelling the export is not an error and shows no message.
            if (status != noErr && status != userCanceledErr) Systemalrtausfuehren(status, Str255(b->Dateispec.name), 0);
            return;
        }
        default: return;
    }
}

void Layoutausfuehren(Layoutrec* layout, SInt16 code, SInt16 item, Point punkt) {
    // Indexed by code minus 39, so the order must follow the menu codes: 39 is 10 percent, 42 is
    // 100 and 45 is 400.
    static constexpr SInt16 kProzente[] = {10, 25, 50, 100, 200, 300, 400};
    if (code == 11) return Layoutparameter();
    if (code == 169) return Layoutconverttoimage(layout);
    if (code == 32) {
        // Turns the menu position into a count along the image list. With 14 items before the
        // list, item 16 gives 2, which the loop counts down to the second image. If the list has
        // become shorter, nothing is placed.
        SInt32 position = item - G_contextstart;
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
            if (--position == 0) return Layoutbildeinfuegen(punkt, b, layout);
        return;
    }
    // The codes handled above need no selection. Those below act on the picture that Layoutmenue
    // selected during the build.
    Handle auswahl = Layoutgetselection(layout);
    switch (code) {
        case 30: return Layoutremoveakt(layout, auswahl);
        case 31: return Layoutproportionalakt(layout, auswahl);
        case 99: return Layoutbringtofront(layout, auswahl);
        case 100: return Layoutsendtoback(layout, auswahl);
        default:
            if (code >= 39 && code <= 45) Layoutscaleakt(kProzente[code - 39], layout, auswahl);
            return;
    }
}

void Storyboardausfuehren(Storyboardrec* sb, const Kontexteintrag& e, Point punkt) {
    switch (e.code) {
        case 21: return Storyboardslideshow(sb);
        case 22: return Storyboardsave(sb, 0);
        // Items 22 and 27 share this call and differ in the second argument, 0 or 1.
        case 23: return Storyboardinsertrow(sb, e.argument);
        case 24: return Storyboarddeleterow(sb, e.argument);
        case 25: return Storyboardinvers(sb);
        case 26: return Voreinstellungen(26, 0);
        case 27: return Storyboardsave(sb, 1);
        case 58: return Storyboarddokumenteinfuegen(sb, punkt);
        default: return;
    }
}

}  // namespace

// ---- Building blocks

namespace pv::shell::context {

bool Bau::Add(SInt16 code) {
    Str255 text;
    // The code serves both as the command and as the index of the item's text in the string list,
    // so a new command needs its text at the same number.
    PVGetIndString(text, kKontexttexte, code);
    if (code == 50) {
        // This returns before anything is appended, so a missing application leaves the menu and
        // the table in step.
        FSSpec app{};
        if (!G_folderptr || !G_folderptr->Browseropenwithalias || Getaliasspecrec(G_folderptr->Browseropenwithalias, app) != noErr)
            return false;
        std::string name(Str255(app.name).view());
        // "Editor.app" becomes "Editor" and, with the dots added below, "Editor...". The length
        // test keeps a name that consists of ".app" alone.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0) name.resize(name.size() - 4);
        text.append(name);
        text.append("...");
    }
    AddText(text, code);
    return true;
}

void Bau::AddText(const Str255& text, SInt16 code) {
    Pvappendmenu(menu, text);
    // The item must be appended first: Count then gives its position, and that is the key under
    // which the run finds the code.
    tabellea->Setzen(Count()).code = code;
}

void Bau::AddNamed(const Str255& prefix, const std::string& name, SInt16 code) {
    // The item is added with the prefix alone at first. That records its code, and if no string
    // can be made from the name the item remains usable with the shorter text.
    AddText(prefix, code);
    // The prefix is Mac Roman and the name UTF-8, so the prefix is converted before the two are
    // joined; otherwise an accented letter in it would make the string invalid.
    const std::string text = pv::text::MacRomanToUtf8(prefix.view()) + name;
    if (CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                CFIndex(text.size()), kCFStringEncodingUTF8, false)) {
        SetMenuItemTextWithCFString(menu, MenuItemIndex(Count()), s);
        CFRelease(s);
    }
}

void Bau::Separator() {
    const SInt16 n = Count();
    if (n == 0) return;
    Str255 letzter;
    GetMenuItemText(menu, MenuItemIndex(n), letzter);
    // An item with an empty text counts as a line too, so no separator follows it.
    if (letzter.empty() || letzter == "-") return;
    Trennlinie();
}

void Bau::Trennlinie() { Pvappendmenu(menu, Str255("-")); }

void Bau::Submenu(MenuID id) {
    const SInt16 n = Count();
    // The Menu Manager marks an item with a submenu by this command character and keeps the
    // submenu's id in the mark character, so the id must fit in one byte.
    SetItemCmd(menu, MenuItemIndex(n), hMenuCmd);
    SetItemMark(menu, MenuItemIndex(n), CharParameter(id));
}

MenuRef Untermenue(MenuID id) { return GetMenuHandle(id); }

}  // namespace pv::shell::context

// ---- The frame

void Contextmenuhdlerzeugen(MenuRef& menu, Kontexttabelle& tabellea, Kontexttabelle& tabelleb,
                            const EventRecord& event, AEDesc& auswahl, WindowRef& window, bool vomknopf,
                            Point& punkt) {
    // The clicked pixel of the last menu no longer counts; Bildmenue sets it again when a pixel is
    // hit.
    G_contextpointvalid = false;
    tabellea.Leeren();
    tabelleb.Leeren();
    // A menu left under one of the ids (there should be none) goes first.
    for (MenuID id : kKontextmenueids)
        if (MenuRef alt = GetMenuHandle(id)) DisposeMenu(alt);
    MenuRef menues[kKontextmenueids.size()]{};
    for (std::size_t i = 0; i < kKontextmenueids.size(); ++i) menues[i] = NewMenu(kKontextmenueids[i], Str255());
    // The first id is the menu that is shown, and the remaining ids are submenus.
    menu = menues[0];
    // The caller must pass an initialized descriptor, as it is disposed here before it is set to
    // empty.
    AEDisposeDesc(&auswahl);
    AEInitializeDesc(&auswahl);
    window = nullptr;
    FindWindow(event.where, &window);
    // The kind is found before Aktivieren changes the order of the windows, and both the
    // activation and the build use this one result.
    const Fensterart f = Artsuchen(window);
    Aktivieren(window, f);
    // The submenus are in the menu list while the items are built, so that
    // the browser's part can fill them by id.
    for (std::size_t i = 1; i < kKontextmenueids.size(); ++i) InsertMenu(menues[i], hierMenu);

    Bau bau{menu, &tabellea, &tabelleb};
    switch (f.art) {
        case Art::bild: Bildmenue(bau, f.bild, window, event, auswahl); break;
        case Art::browser: Browsermenueerzeugen(bau, f.browser, window, event, vomknopf, auswahl); break;
        case Art::liste: bau.Add(11); break;
        case Art::layout:
            // The local point is kept for the run, where a chosen image is placed at it. Only the
            // layout and storyboard kinds fill it in.
            punkt = Lokal(window, event.where);
            Layoutmenue(bau, f.layout, punkt);
            break;
        case Art::clipboard: bau.Add(12); break;
        case Art::storyboard:
            punkt = Lokal(window, event.where);
            Storyboardmenue(bau, f.storyboard, punkt);
            break;
        case Art::slideshow: Slideshowmenue(bau); break;
        case Art::keine: break;
    }
    InsertMenu(menu, hierMenu);
}

void Contextmenuhdlfreigeben(AEDesc& auswahl) {
    for (MenuID id : kKontextmenueids)
        if (MenuRef m = GetMenuHandle(id)) {
            // The menu leaves the menu list before it is disposed, so the list does not keep a
            // reference to a freed menu.
            DeleteMenu(id);
            DisposeMenu(m);
        }
    AEDisposeDesc(&auswahl);
    // An empty descriptor is left behind, so the caller may use or dispose it again.
    AEInitializeDesc(&auswahl);
}

void Contextauswahlauswerten(SInt16 item, SInt16 menuid, const Kontexttabelle& tabellea,
                             const Kontexttabelle& tabelleb, WindowRef window, Point& punkt) {
    // The kind is looked up anew from the window. If the window no longer belongs to a known kind,
    // no command runs.
    const Fensterart f = Artsuchen(window);
    // The main table is enough for the kinds handled here, as their builders add no submenus. The
    // browser gets the menu id and both tables as well and does its own lookup.
    const Kontexteintrag e = tabellea.Eintrag(item);
    switch (f.art) {
        case Art::bild: return Bildausfuehren(f.bild, e.code, item);
        case Art::browser: return Browserauswahlauswerten(f.browser, item, menuid, tabellea, tabelleb);
        case Art::liste:
            if (e.code == 11) Dateilisteparameter();
            return;
        case Art::layout: return Layoutausfuehren(f.layout, e.code, item, punkt);
        case Art::clipboard:
            if (e.code == 12) Clipboardfensterschliessen();
            return;
        case Art::storyboard: return Storyboardausfuehren(f.storyboard, e, punkt);
        case Art::slideshow:
            if (e.code >= 135 && e.code <= 142) {
                // Reverses the numbering of Slideshowmenue: code 140 gives (140 - 135) * 10 = 50.
                // The preference is stored and the show window changed at once.
                Prefs().Slideshowtransparency = (e.code - 135) * 10;
                PrvSetWindowTransparency(G_slideshowrec.Showfenster, Prefs().Slideshowtransparency);
            }
            return;
        case Art::keine: return;
    }
}

void Klickinkontextmenue(const EventRecord& event, Point global, bool vomknopf) {
    MenuRef menu = nullptr;
    Kontexttabelle tabellea, tabelleb;
    AEDesc auswahl;
    AEInitializeDesc(&auswahl);
    WindowRef window = nullptr;
    Point punkt{};
    // The contents of the menu depend on event.where, while the menu opens at `global`; the two
    // may differ.
    Contextmenuhdlerzeugen(menu, tabellea, tabelleb, event, auswahl, window, vomknopf, punkt);
    Str255 hilfe;
    PVGetIndString(hilfe, kKontexthilfe, 2);
    // Starts as "nothing selected", so if the call below fails without setting it, no command
    // runs.
    UInt32 art = kCMNothingSelected;
    MenuID menuid = 0;
    MenuItemIndex item = 0;
    ContextualMenuSelect(menu, global, false, kCMHelpItemOtherHelp, hilfe, &auswahl, &art, &menuid, &item);
    // The menus go before the command runs, because a command may open windows or dialogs. The
    // choice survives this: the tables, the window and the point are local variables here.
    Contextmenuhdlfreigeben(auswahl);
    if (art == kCMMenuItemSelected)
        Contextauswahlauswerten(SInt16(item), menuid, tabellea, tabelleb, window, punkt);
    else if (art == kCMShowHelpSelected)
        Menuebehandlung(kHelpMenu, 1, 0, false);  // the Help menu's first item
}
