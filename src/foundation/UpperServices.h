// Services of the upper layers that lower code calls. A file includes only
// headers of its own layer or lower ones (docs/design-notes.md, "Layers");
// where a lower routine must reach something above it (redraw a window of
// any kind, close an image's window, ask the shell's state), it calls through
// these tables. The upper layers fill them at start-up
// (shell/ServiceInstall.cpp, linked into every program); until then, and in
// programs that do without a layer, each entry does the least that is sound,
// as its comment says.
//
// A table per providing layer or subsystem; an entry keeps the name and the
// signature of the routine it reaches.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/printing/PrintService.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "records/LoadOptions.h"

struct Bildrec;
struct Browserrec;
struct Dateinamenrec;
struct Ordnerleseschalter;
struct Prozentdialogrec;
struct Searchrec;
struct PrvLongRect;
struct Parameterrec;
struct Infoselection;
struct Speichereinstellungen;

namespace pv::services {

// ---- src/windows: image, layout, file-list and clipboard windows.
struct WindowServices {
    // A new region of the usable area of all screens (windows/Screens.h); the
    // caller frees it. Nil: no region (the caller treats the place as taken).
    RgnHandle (*Getgrayregionsincludingui)() = nullptr;
    // Frees an image record and its contents (windows/CloseImage.h). Nil:
    // nothing (the record is left).
    void (*Fensterinhaltloeschen)(Bildrec*& image) = nullptr;
    // The file-list window's list (windows/FileListWindow.h): its number of
    // entries (nil: 0) and the column texts of an entry (nil: false).
    SInt32 (*Dateilisteanzahl)() = nullptr;
    bool (*Listealsstrauslesen)(Str255 (&texte)[7], SInt32 nummer) = nullptr;
    // Closes the file-list window, empties its list, appends a text entry,
    // opens the window. Nil: nothing.
    void (*Listefensterloeschen)() = nullptr;
    void (*Dateilisteloeschen)() = nullptr;
    void (*Texteintrageinfuegen)(const Str255& text) = nullptr;
    void (*Dateilistefensteroeffnen)() = nullptr;
    // Shows frame `index` of an animated image (windows/FilmFrameCommands.h).
    // Nil: nothing; the current frame stays as it is.
    void (*Bildnranspringen)(Bildrec* bild, SInt32 index, bool redraw, SInt32 a, SInt32 b) = nullptr;
    // Records that the image is (or is no longer) modified, retitles its
    // window and invalidates the views asked for (windows/WindowTitles.h).
    // Nil: nothing; the image's modified state stays as it was.
    void (*Bildgeaendert)(Bildrec* bild, bool modified, bool redrawNavigator, bool redrawWindow,
                          bool redrawInfo) = nullptr;
    // Sets a window's title and modified mark (windows/WindowTitles.h). Nil: nothing.
    void (*Fensternamesetzen)(FSSpec spec, bool hasFile, bool modified, WindowRef window,
                              const Bildrec* bild) = nullptr;
    // The window titles' module initialiser (windows/WindowTitles.h). Nil: nothing.
    void (*Fensterutilities_init)() = nullptr;
    // Frees an image window's two screen copies (windows/ImageDrawing.h).
    // Nil: nothing.
    void (*Freescreengworlds)(Bildrec* bild, bool invalidieren) = nullptr;
    // Remakes the screen copies of what is visible (windows/ImageDrawing.h).
    // Nil: nothing.
    void (*Copyscreentogworld)(Bildrec* bild, SInt32 unbenutzt, bool auchMitMarkierung, bool neuberechnen) = nullptr;
    // Redraws one of the image's windows (windows/ImageDrawing.h). Nil: nothing.
    void (*Redraw)(Bildrec* bild, bool inUpdate, WindowRef window) = nullptr;
    // Ends the selection (windows/SelectionEnd.h). Nil: nothing.
    void (*Markierungloeschen)(Bildrec* bild, bool ablegen, bool neuzeichnen) = nullptr;
    // Fills the selected area with the background colour
    // (windows/SelectionEnd.h). Nil: nothing.
    void (*Pvdeleteselectioninmasterbitmap)(Bildrec* bild) = nullptr;
    // The largest-size command on the image window (windows/WindowFrame.h).
    // Nil: nothing.
    void (*Bildaufmaximalegroesse)(Bildrec* bild, bool mitReferenzrahmen) = nullptr;
    // Makes a filled image record a document (windows/NewImage.h). Nil:
    // false, and the record is left to the caller as it is.
    bool (*Neuesbild)(Bildrec*& image, bool inList, SInt32 fileSize, bool hasFile, bool positionGiven, SInt16 left,
                      SInt16 top, SInt32 mode, bool askOnTitleClash, bool matchColours) = nullptr;
    // Frees everything the image owns except its windows, controls and the
    // record (windows/CloseImage.h). Not installed: nothing is freed.
    void (*Bildinhaltloeschen)(Bildrec* image) = nullptr;
    // Frees an animation's frame list (windows/ResourceCopies.h). Not
    // installed: nothing is freed.
    void (*Bildfilmhdlloeschen)(Handle& frames, SInt32& count, OSType& kind) = nullptr;
    // True when at least one item of the drag offers the flavour
    // (windows/DragHandlers.h). Not installed: false.
    bool (*Istypeavailable)(DragRef drag, FlavorType flavour) = nullptr;
    // Closes the image window or the palette `window` is, the overload for a
    // window (windows/CloseImage.h). Not installed: nothing closes, `refused`
    // stays as it was and the caller closes a palette itself.
    void (*Fenster_loeschen)(WindowRef& window, bool& refused) = nullptr;
    // Renders a picture ('PICT' data of `size` bytes) into the image record
    // the way a file reader fills it (windows/PictureRendering.h, not made a
    // document, nothing asked); the picture stays the caller's. Not
    // installed: false.
    bool (*Pictinbildrendern)(Bildrec* bild, Handle picture, SInt32 size, const FSSpec& file, SInt32 mode) = nullptr;
};
WindowServices& Windows();

// ---- src/tools, src/effects: palettes, selection, undo, scaling.
struct ToolServices {
    // Saves the image's state as a new undo level (effects/Undo.h). Nil:
    // nothing is saved, as with the undo mode off.
    void (*Bildretten)(Bildrec* bild, SInt16 undoText, SInt32 inhalt, bool warn) = nullptr;
    // Drops every undo level of the image (effects/Undo.h). Nil: nothing.
    void (*Aktbildundoaus)(Bildrec* bild) = nullptr;
    // Before a turn of the whole image: draws its text layers into the
    // pixels and removes them (windows/TextLayers.h). Nil: nothing.
    void (*Layerfuerganzbildeinrechnen)(Bildrec* bild) = nullptr;
    // The raw save of a pixel buffer to a temporary file and back
    // (effects/Undo.h). Nil: -1 (the file could not be made; nothing saved),
    // and the restore and delete answer fnfErr.
    SInt16 (*Tempsavenow)(FSSpec& spec, GWorldPtr gw) = nullptr;
    SInt16 (*Temprestorenow)(const FSSpec& spec, GWorldPtr gw) = nullptr;
    SInt16 (*Tempdeletenow)(const FSSpec& spec) = nullptr;
    // Hands out the selected pixels and takes them back (tools/Selection.h).
    // Nil: Pvgetselectiondata answers false (as when no buffer can be made)
    // and Pvreturnselectiondata does nothing.
    bool (*Pvgetselectiondata)(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool& kopie) = nullptr;
    void (*Pvreturnselectiondata)(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool kopie,
                                  bool geaendert) = nullptr;
    // Makes part of the image the current frame's picture
    // (tools/ToolHelpers.h). Nil: nothing; the frame keeps its picture.
    void (*Gifframekopieren)(Bildrec* bild, const PrvLongRect& rect) = nullptr;
    // Adds margins to the image (effects/Margins.h). Nil: false, the pixels
    // unchanged.
    bool (*Randanfuegenausfuehren)(Bildrec* bild, SInt32 oben, SInt32 unten, SInt32 links, SInt32 rechts,
                                   bool interaktiv, bool keinundo, bool zoomzuruecksetzen, SInt32 alertart) = nullptr;
    // The crop box for a side ratio (pv::effects::Cropbox, effects/Margins.h). Nil:
    // nothing; the box keeps the values the caller gave it.
    void (*Cropbox)(SInt32 breite, SInt32 hoehe, const Str255& verhaeltnis, SInt32& boxbreite,
                    SInt32& boxhoehe) = nullptr;
    // The size check of scaling and rotation (effects/Scaling.h). Nil: false
    // (without the message): the operation does not run.
    bool (*Breitehoehewertetesten)(SInt32 width, SInt32 height, SInt32 alertContext) = nullptr;
    // Scales a pixel buffer to width x height (effects/Scaling.h). Not
    // installed: paramErr, the buffer unchanged.
    SInt16 (*Gworldskalieren)(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height, SInt32 depth,
                              SInt32 alertContext, SInt32 interpolation, SInt32 gammaAware) = nullptr;
    // Scales a 32-bit buffer with the filtered resampler (effects/Scaling.h).
    // Not installed: paramErr, the buffer unchanged.
    SInt16 (*Gworldskalierensoft)(GWorldPtr& gworld, CTabHandle colourTable, SInt32 width, SInt32 height,
                                  SInt32 kernel, SInt32 showProgress, SInt32 alertContext,
                                  Prozentdialogrec* progress) = nullptr;
    // Waits in the dialog's port while the button is down and the mouse stays
    // on `maus` (tools/RubberBand.h). Not installed: false, as if released.
    bool (*Naechstebewegung)(DialogRef dialog, Point& maus) = nullptr;
    // Writes the generic colour profiles where their settings name none
    // (effects/ColourProfiles.h). Nil: nothing; the settings stay.
    void (*Setgenericprofiles)() = nullptr;
    // The image's paint colours (with its pattern when asked) for drawing,
    // and back (tools/ToolColours.h). Not installed: the port's colours stay.
    void (*Farbensetzen)(Bildrec* bild, bool mitmuster) = nullptr;
    void (*Farbenzuruecksetzen)(Bildrec* bild) = nullptr;
    // Waits while the button is down until the mouse moves (tools/RubberBand.h).
    // Not installed: returns at once.
    void (*Wartenaufmaus)(Point& maus, bool shiftBeobachten, bool& shiftUnten) = nullptr;
    // The built-in filter registry (effects): the filters of a category (0
    // to 11) by name and localized name (UTF-8); a filter's input keys and
    // its attributes as the printed text of a dictionary ("{ key = {name =
    // value; ...}; ...}"); a filter applied with its defaults and the given
    // values (key and text form: a number, a vector "[x y]" or a colour
    // "r g b a"; or key and image) to the input image (nil: none), giving a
    // new image. Not installed: no filters, no keys, no image.
    void (*Builtinfilterlist)(SInt32 category, std::vector<std::string>& names,
                              std::vector<std::string>& localizedNames) = nullptr;
    bool (*Builtinfilterdescription)(const std::string& name, std::vector<std::string>& inputKeys,
                                     std::string& description) = nullptr;
    CGImageRef (*Builtinfilterapply)(const std::string& name, CGImageRef input,
                                     const std::vector<std::pair<std::string, std::string>>& values,
                                     const std::vector<std::pair<std::string, CGImageRef>>& images) = nullptr;
    // The dialog that chooses and orders information fields
    // (effects/InfoFieldSelection.h). Nil: false, the list unchanged.
    void (*Selecttheinformation)(Infoselection& liste) = nullptr;
    // Lets the user choose the slide show's transition effect
    // (effects/VideoEffects.h). Not installed: the description stays.
    void (*PrvChooseTransitionEffect)(Handle& effekt) = nullptr;
};
ToolServices& Tools();

// ---- src/fileio: opening and saving.
struct FileServices {
    // Opens an image file (fileio/FileIO.h). Nil: false, nothing opened.
    // The central open routine (fileio/FileIO.h). Not installed: false,
    // nothing opened.
    Boolean (*Bildladen)(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                         SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth,
                         SInt32 previewHeight, bool window, Seitenanforderung* pageRequest,
                         Ladeoptionen* openOptions) = nullptr;
    // The save code that writes a Mac file type (fileio/FormatCodes.h). Nil:
    // false, the code unchanged.
    bool (*Formatholen)(OSType dateityp, SInt16& code) = nullptr;
    // Saves an image (fileio/Save.h). Not installed: false, nothing saved.
    bool (*Bildspeichern)(Bildrec* bild, FSSpec ziel, HFSUniStr255& unicodename, SInt32& unicodeflag,
                          bool namefragen, bool unbeaufsichtigt, bool nurauswahl, bool kopie, SInt32 modus,
                          bool splittenerlaubt, Speichereinstellungen& einstellungen) = nullptr;
    // Reads a file's data into a new buffer (fileio/FormatDecision.h). Not
    // installed: ioErr, no buffer.
    OSErr (*Dateieinlesen)(const FSSpec& datei, Ptr& puffer, SInt32 laenge, SInt32 modus, bool fortschritt,
                           Prozentdialogrec*& prozent) = nullptr;
    // Makes a file's custom icon and preview (fileio/PreviewsAndIcons.h).
    // Not installed: false, the file unchanged.
    bool (*Bildiconerzeugen)(const FSSpec& datei, bool leise) = nullptr;
    // The JPEG library's version and notice texts
    // (formats/tiffjpeg/JpegGlue.h). Not installed: both empty.
    void (*PrvJpegLibraryVersion)(Str255& version, Str255& notice) = nullptr;
};
FileServices& Files();

// ---- src/browser, src/slideshow, src/batch, src/printing.
struct DocumentServices {
    // The browsers' idle work inside modal loops (browser/BrowserIdle.h).
    // Nil: nothing.
    void (*Idlebrowser)() = nullptr;
    // The slide show's movie time inside the progress dialog
    // (slideshow/SlideshowMovie.h). Nil: nothing.
    void (*Slideshowmovieevent)() = nullptr;
    // Every browser showing the file re-reads its entry (browser/BrowserRefresh.h).
    // Nil: nothing.
    void (*Refreshdatei)(const FSSpec& datei) = nullptr;
    // Shows a note of the notes' list (browser/BrowserNotes.h). Nil: nothing.
    void (*Notealrtausfuehren)(SInt16 nr, ConstStr255Param text, SInt32 kind) = nullptr;
    // Writes a folder icon file (browser/IconFiles.h). Nil: false, nothing written.
    bool (*Foldericoneinpacken)(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                                SInt32 modus, bool icnsdatei) = nullptr;
    // Writes the preview and information resources of a saved file
    // (browser/ResourceExtras.h). Nil: unimpErr, nothing written.
    OSErr (*Resourceinfosichern)(Bildrec* bild, const FSSpec& datei, GWorldPtr quelle, SInt32 breite, SInt32 hoehe,
                                 bool mitfortschritt, OSType art, SInt32 modus, Prozentdialogrec* prozent,
                                 Handle vorschaubild, Speichereinstellungen& einstellungen) = nullptr;
    // Adds the keywords of a keyword list block (a native 32-bit count, then
    // 256-byte length-prefixed strings) to the IPTC keywords of the browser's
    // selected files (browser/BrowserDrags.h). Nil, or no file selected: false,
    // nothing written.
    bool (*Browserkeywordsanwenden)(Browserrec* browser, Ptr liste) = nullptr;
    // Selects the entries of the browser whose names contain the text (any
    // case), scrolls to the first and gives their names in list order
    // (browser/NameSearch.h). Nil: nothing found.
    SInt32 (*Browsernamensuchen)(Browserrec* browser, const Str255& text, std::vector<std::string>& namen) = nullptr;
    // Opens the browser's selected entries as a double click does
    // (browser/BrowserClicks.h). Nil: nothing.
    void (*Browserauswahloeffnen)(Browserrec* browser) = nullptr;
    // Writes an image as an icon wall beside the target (browser/IconWall.h).
    // Nil: false, nothing written.
    bool (*Iconwandeinpacken)(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                              SInt32 modus, Prozentdialogrec* prozent) = nullptr;
    // Puts a number into the runs of a character of a name (batch/NameRuns.h).
    // Nil: nothing; the text stays.
    void (*Replacechars)(char zeichen, Str255& text, SInt32 zahl) = nullptr;
    // Plays an animation in its window or full screen (slideshow/FramePlayback.h). Nil: nothing.
    bool (*Abspielen)(Bildrec* bild, bool vollbild) = nullptr;
    // Copies or moves a file into a folder (browser/BrowserCopy.h). Nil:
    // unimpErr, nothing copied.
    OSErr (*Browserdokopieren)(const FSSpec& datei, const FSSpec& ziel, const Str255& name, OSType typ, OSType creator,
                               bool verschieben) = nullptr;
    // Opens a storyboard file (slideshow/StoryboardFiles.h). Nil: false.
    Boolean (*Storyboardladen)(const FSSpec& datei, SInt32 modus, bool& abgebrochen) = nullptr;
    // Reads an icon family (browser/IconPreviews.h). Nil: false.
    Boolean (*Icnsauspacken)(Bildrec* bild, Ptr puffer, SInt32 laenge, bool alpha, SInt32 modus) = nullptr;
    // The page format's resolution and orientation and its rectangles
    // (printing/PrintSession.h). Nil: nothing, and the rectangles answer
    // paramErr with `rect` unchanged.
    void (*Standardaufloesungsetzen)(bool sitzungoeffnen) = nullptr;
    void (*PrintUnlockOrientation)(PMPageFormat seitenformat) = nullptr;
    SInt16 (*PrintGetPaperRect)(PMPrintSession sitzung, PMPageFormat seitenformat, Rect* rect) = nullptr;
    SInt16 (*PrintGetPageRect)(PMPrintSession sitzung, PMPageFormat seitenformat, Rect* rect) = nullptr;
    // Closes the video acquisition (printing/Acquisition.h). Nil: nothing.
    void (*SeqGrabClose)() = nullptr;
    // Sets the browser's background and text colours in the current port
    // (browser/BrowserDrawing.h). Nil: nothing.
    void (*Browserhintergrundundtextfarbesetzen)() = nullptr;
    // Opens a browser window on a folder (browser/BrowserWindow.h). Nil:
    // false, `browser` left as it is.
    bool (*Neuerbrowser)(Browserrec*& browser, const FSSpec& folder) = nullptr;
    // Whether the upper-cased name contains `text` (browser/StoredPreviews.h).
    // Nil: false.
    bool (*Nameenthalten)(const Str255& name, const Str255& text) = nullptr;
    // Opens the slide show's window (slideshow/SlideshowControl.h). Nil:
    // unimpErr, no window.
    SInt16 (*Slideshowoeffnen)(bool mitpuffern, bool mitladetask) = nullptr;
    // Ends the slide show and closes its window (slideshow/SlideshowControl.h).
    // Nil: nothing.
    void (*Slideshowschliessen)() = nullptr;
    // Frees the preloaded images of the slide-show list entries from `erster`
    // on (slideshow/SlideshowDisplay.h). Nil: nothing.
    void (*Bufferfreigeben)(Dateinamenrec* erster) = nullptr;
    // The folder-reading switches of the slide-show settings
    // (slideshow/SlideshowSettings.h). Nil: the defaults of Ordnerleseschalter.
    Ordnerleseschalter (*Slideshowordnerleseschalter)() = nullptr;
    // Composes the frames of a GIF-like document up to frame n
    // (slideshow/FilmFrames.h). Not installed: nothing.
    void (*Gifbildrendern)(Bildrec* bild, SInt32 n) = nullptr;
    // Composes frames 0 to n, calling `nachframe(i)` after each
    // (slideshow/FilmFrames.h). Not installed: nothing.
    void (*Gifbilderkomponieren)(Bildrec* bild, SInt32 n, const std::function<bool(SInt32)>& nachframe) = nullptr;
    // Draws the drop shadow of a preview (browser/StoredPreviews.h). Not
    // installed: nothing.
    void (*Drawshadow)(Rect& rechteck, bool imbrowser) = nullptr;
    // The THM side file of a file (browser/StoredPreviews.h). Not installed:
    // false.
    bool (*Thmvorhanden)(const FSSpec& datei, FSSpec& seitendatei, bool allowOthers) = nullptr;
    // Writes IPTC (and XMP) data into a file (browser/IptcEditing.h). Not
    // installed: paramErr, the file unchanged.
    OSErr (*Iptcmetadatenaktualisieren)(const FSSpec& datei, OSType format, const Str255& endung, Handle iptc,
                                        Handle paket, bool leise, bool exifaktualisieren) = nullptr;
    // Sets a file's dates to its capture date (browser/ExifDates.h). Not
    // installed: paramErr, the dates unchanged.
    OSErr (*Dosetfiledate)(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert, bool aenderungbehalten) = nullptr;
    // The capture date text of an image's EXIF record (browser/ExifDates.h).
    // Nil: false, the text empty.
    bool (*Getexifdate)(Bildrec* bild, Str255& text) = nullptr;
    // Renames downloaded camera files by the named rename pattern
    // (batch/RenameRun.h); the FSSpecs follow the files. Not
    // installed: the files keep their names.
    void (*Kameradateienumbenennen)(std::vector<FSSpec>& dateien, const Str255& muster) = nullptr;
    // Fills the browser with the files of its folder tree that meet the
    // criteria (browser/FlatView.h). Nil: nothing.
    void (*Browserdosearch)(Browserrec* browser, const Searchrec& kriterien) = nullptr;
    // A browser's cell size from the settings (browser/BrowserLayout.h) and
    // its column count and window size (browser/BrowserLayoutServices.h).
    // Not installed: nothing; the window keeps its layout.
    void (*Thumbwertesetzen)(Browserrec* browser) = nullptr;
    void (*Browserneuberechnung)(Browserrec* browser) = nullptr;
};
DocumentServices& Documents();

// ---- src/shell: the menu bar, the event loop's state.
struct ShellServices {
    // Builds the open-format popups (menus 2000 and 2002) when the start
    // left them unbuilt (shell/MenuBar.h). Nil: nothing.
    void (*Formatpopupsbereitstellen)() = nullptr;
    // The image window's wheel handler (shell/WheelAndTextInput.h), made into
    // the window's handler when the window is made. Nil: the installation
    // fails with paramErr and is reported like any failed installation; the
    // window goes without a wheel handler.
    OSStatus (*Bildscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The paste of picture (PICT) and TIFF data handed to an image window by
    // a service (shell/ImageEditCommands.h); the data block stays the
    // caller's. Nil: nothing is pasted.
    void (*PasPastePICT)(Bildrec* bild, Ptr* daten) = nullptr;
    void (*PasPasteTIFF)(Bildrec* bild, Ptr* daten) = nullptr;
    // The wheel handler of an image's film palette; nil as above.
    OSStatus (*Filmscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The image window's text-input handler (Return, Enter, Tab, the colon
    // for the text tool), which the text box hands its line ends. Nil: the
    // text box leaves the event unhandled (eventNotHandledErr).
    OSStatus (*Bildtexteventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The text-input handler that the information palette installs on the
    // image window for its comment field (shell/WheelAndTextInput.h). Nil:
    // typing reaches the field only through the key dispatch.
    OSStatus (*Infotexteventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The window-class handlers of the image, layout, file-list and clipboard
    // windows (shell/WindowHandlers.h), installed when the window is made.
    // Nil: the installation fails with paramErr and is reported like any
    // failed installation; the window goes without the handler.
    OSStatus (*Bildeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Layouteventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Listeeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Clipboardeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The browser window's handler of its window events and its wheel
    // handler (shell/WindowHandlers.h, shell/WheelAndTextInput.h), installed
    // when the window is made. Nil: the window goes without them.
    OSStatus (*Browsereventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Browserscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The slide show's tool window: its handler of the window events and the
    // wheel handler of its file list (shell/WindowHandlers.h,
    // shell/WheelAndTextInput.h). Nil: the window goes without them.
    OSStatus (*Slideshowtooleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Slideshowscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The go-to-page dialog (shell/SmallDialogs.h). Nil: false, nothing chosen.
    bool (*Seitenzahlholen)(SInt32 aktuell, SInt32 anzahl, SInt32& seite, bool variante) = nullptr;
    // Runs a menu command (shell/MenuDispatch.h). Nil: nothing.
    void (*Menuebehandlung)(SInt16 menuId, SInt16 item, SInt16 modifiers, bool controlFlag) = nullptr;
    // The keyword palette's window and wheel handlers (shell/WindowHandlers.h,
    // shell/WheelAndTextInput.h). Nil: the palette goes without them.
    OSStatus (*Keywordeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Keywordscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The batch window's handler of its window events and its wheel handler
    // (shell/WindowHandlers.h, shell/WheelAndTextInput.h), installed when
    // the window is made. Nil: the window goes without them.
    OSStatus (*Mehrfacheventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Mehrfachscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The storyboard window's handler of its window events and its wheel
    // handler (shell/WindowHandlers.h, shell/WheelAndTextInput.h), installed
    // when the window is made. Nil: the window goes without them.
    OSStatus (*Storyboardeventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Storyboardscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // The slide show window's handler of its window events and its wheel
    // handler (shell/WindowHandlers.h, shell/WheelAndTextInput.h), installed
    // when the show opens. Nil: the installation fails with paramErr and is
    // reported like any failed installation; the show goes without them.
    OSStatus (*Slideshoweventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    OSStatus (*Slideshowmainscrolleventhandler)(EventHandlerCallRef next, EventRef event, void* userData) = nullptr;
    // Activates or deactivates a window of any kind with the palettes that
    // travel with it (shell/WindowActivation.h). Nil: nothing.
    void (*Fensteraktivieren)(WindowRef window) = nullptr;
    void (*Fensterdeaktivieren)(WindowRef window) = nullptr;
    // Redraws a window of any kind for its update event
    // (shell/UpdateEvents.h). Nil: nothing.
    void (*UpdateEventAusfuehren)(WindowRef window) = nullptr;
    // Suspend and resume inside modal loops. Nil: nothing.
    void (*OperatingSystemEventAusfuehrenModal)(UInt32 message) = nullptr;
    // Hands a high-level event to the Apple Event Manager. Nil: the event is
    // dropped (the modal loops that pass them on do not look at the status).
    OSErr (*HighLevelEventAusfuehren)(const EventRecord* event) = nullptr;
    // Takes the text tool's font menu out of the menu bar (shell/MenuBar.h).
    // Nil: nothing.
    void (*Hidefontmenu)() = nullptr;
    // Redraws a layout, image, file-list or clipboard window for its update
    // event (shell/SmallDialogs.h). Nil: nothing.
    void (*DoUpdateEventAusfuehren)(WindowRef window) = nullptr;
    // Asks about (and saves) a changed image before its window closes; true
    // when it may close (shell/WindowClosing.h). Nil: false, the window stays.
    bool (*Bildwirklichschliessen)(Bildrec* bild, bool quitting, OSType saveOption) = nullptr;
    // Opens the next or previous image of the image's folder
    // (shell/FolderNavigation.h). Nil: nothing.
    void (*Bildimordner)(Bildrec* bild, SInt32 richtung) = nullptr;
    void (*Fetchnextimage)(Bildrec* bild) = nullptr;
    // Shows or hides the text tool's font menu (shell/MenuBar.h). Nil: nothing.
    void (*Showfontmenu)() = nullptr;
    // Program string n as the menus show it (pv::shell::MenuMessage,
    // shell/MenuEnabling.h). Nil: an empty string.
    Str255 (*MenuMessage)(SInt16 n) = nullptr;
    // Copies or moves a file from one POSIX path to another
    // (pv::shell::context::Dateikopierenpfad, shell/BrowserContextCommands.h).
    // Nil: unimpErr, nothing copied.
    OSErr (*Dateikopierenpfad)(const std::string& von, const std::string& nach, bool verschieben,
                               bool ersetzen) = nullptr;
    // Offers to open a web page (shell/UpdateCheck.h). Not installed:
    // nothing.
    void (*PrvDisplayURLDialog)(const Str255& url) = nullptr;
    // Opens a web address in the user's browser, reporting a failure
    // (shell/MoreMenuCommands.h). Not installed: nothing.
    void (*Pvopenwebbrowserwithurl)(const Str255& url) = nullptr;
    // Shows the image's GPS position on a map (scripting/GpsDisplay.h; mode
    // 1: the web map). Not installed: the command says it is not available.
    void (*Pvshowingoogleearth)(Bildrec* bild, SInt16 mode, const Str255& fileName) = nullptr;
    // Puts the image's selection on the clipboard at a size, and takes the
    // clipboard as a new image or a floating selection (shell/Clipboard.h).
    // Nil: nothing is copied; nothing is pasted (false).
    void (*Clipboardsetzen)(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool behalten, bool jpeg,
                            bool transfermodus) = nullptr;
    bool (*Clipboardholen)(Bildrec*& neu, bool neuesbild, SInt32 x, SInt32 y, SInt32 zentriert, SInt32 platzierung,
                           Bildrec* bild) = nullptr;
    // The contextual menu for a click at a global point (shell/ContextMenus.h;
    // `vomknopf`: opened from a button, such as the browser's tool bar).
    // Nil: no menu opens.
    void (*Klickinkontextmenue)(const EventRecord& event, Point global, bool vomknopf) = nullptr;
    // Starts an acquisition into a new image or into `ziel`
    // (shell/EntryPoints.h). Nil: nothing is acquired.
    void (*Starttwain)(Bildrec* ziel) = nullptr;
    // Brings the open image and browser windows and the format choices in
    // line with what the preferences dialog leaves (shell/PreferencesApply.h):
    // `before` is the record as the dialog opened, `snapshot` the last page
    // snapshot; ok is false after Cancel. Nil: nothing (windows show the new
    // settings when they are next redrawn).
    void (*Voreinstellungenuebernehmen)(const Parameterrec& before, const Parameterrec& snapshot, bool iconsChanged,
                                        bool nested, bool ok) = nullptr;
    // The Tab key in an image window: hides the image's palettes, or shows
    // the hidden ones again (shell/ImageKeys.h). Nil: nothing; the palettes
    // stay as they are (answers 0).
    UInt16 (*Tabkeyinbild)(Bildrec* bild) = nullptr;
};
ShellServices& Shell();

}  // namespace pv::services
