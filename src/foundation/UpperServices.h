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

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Drag.h"
#include "platform/ui/MacWindows.h"
#include "records/LoadOptions.h"  // Seitenanforderung, Ladeoptionen

struct Bildrec;
struct Prozentdialogrec;
struct Speichereinstellungen;

namespace pv::services {

// ---- src/windows: image, layout, file-list and clipboard windows.
struct WindowServices {
    // Frees a record and its contents, unlinking it when it is listed; nil
    // after (windows/CloseImage.h). Not installed: nothing is freed.
    void (*Fensterinhaltloeschen)(Bildrec*& image) = nullptr;
    // Frees everything the image owns except its windows, controls and the
    // record (windows/CloseImage.h). Not installed: nothing is freed.
    void (*Bildinhaltloeschen)(Bildrec* image) = nullptr;
    // Makes the document of a filled record (windows/NewImage.h). Not
    // installed: false, the record stays the caller's.
    bool (*Neuesbild)(Bildrec*& image, bool inList, SInt32 fileSize, bool hasFile, bool positionGiven, SInt16 left,
                      SInt16 top, SInt32 mode, bool askOnTitleClash, bool matchColours) = nullptr;
    // Frees an animation's frame list (windows/ResourceCopies.h). Not
    // installed: nothing is freed.
    void (*Bildfilmhdlloeschen)(Handle& frames, SInt32& count, OSType& kind) = nullptr;
    // True when at least one item of the drag offers the flavour
    // (windows/DragHandlers.h). Not installed: false.
    bool (*Istypeavailable)(DragRef drag, FlavorType flavour) = nullptr;
};
WindowServices& Windows();

// ---- src/tools, src/effects: palettes, selection, undo, scaling.
struct ToolServices {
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
    // Hands out the pixels of the selection (tools/Selection.h). Not
    // installed: false, no buffer.
    bool (*Pvgetselectiondata)(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool& kopie) = nullptr;
    // Takes the selection's pixels back (tools/Selection.h). Not installed:
    // nothing.
    void (*Pvreturnselectiondata)(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool kopie,
                                  bool geaendert) = nullptr;
};
ToolServices& Tools();

// ---- src/fileio: opening and saving.
struct FileServices {
    // The central open routine (fileio/FileIO.h). Not installed: false,
    // nothing opened.
    Boolean (*Bildladen)(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                         SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth,
                         SInt32 previewHeight, bool window, Seitenanforderung* pageRequest,
                         Ladeoptionen* openOptions) = nullptr;
    // Saves an image (fileio/Save.h). Not installed: false, nothing saved.
    bool (*Bildspeichern)(Bildrec* bild, FSSpec ziel, HFSUniStr255& unicodename, SInt32& unicodeflag,
                          bool namefragen, bool unbeaufsichtigt, bool nurauswahl, bool kopie, SInt32 modus,
                          bool splittenerlaubt, Speichereinstellungen& einstellungen) = nullptr;
    // Reads a file's data into a new buffer (fileio/FormatDecision.h). Not
    // installed: ioErr, no buffer.
    OSErr (*Dateieinlesen)(const FSSpec& datei, Ptr& puffer, SInt32 laenge, SInt32 modus, bool fortschritt,
                           Prozentdialogrec*& prozent) = nullptr;
};
FileServices& Files();

// ---- src/browser, src/slideshow, src/batch, src/printing.
struct DocumentServices {
    // Shows (or collects) a note about a file (browser/BrowserNotes.h). Not
    // installed: nothing.
    void (*Notealrtausfuehren)(SInt16 nr, ConstStr255Param text, SInt32 kind) = nullptr;
    // Composes the frames of a GIF-like document up to frame n
    // (slideshow/FilmFrames.h). Not installed: nothing.
    void (*Gifbildrendern)(Bildrec* bild, SInt32 n) = nullptr;
    // Composes frames 0 to n, calling `nachframe(i)` after each
    // (slideshow/FilmFrames.h). Not installed: nothing.
    void (*Gifbilderkomponieren)(Bildrec* bild, SInt32 n, const std::function<bool(SInt32)>& nachframe) = nullptr;
    // Shows frame `index` of an animation (slideshow/FilmFrames.h). Not
    // installed: nothing.
    void (*Bildnranspringen)(Bildrec* bild, SInt32 index, bool redraw, SInt32 a, SInt32 b) = nullptr;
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
    // The save code that writes a Mac file type (batch/FormatCodes.h). Not
    // installed: false, the code unchanged.
    bool (*Formatholen)(OSType dateityp, SInt16& code) = nullptr;
};
DocumentServices& Documents();

// ---- src/shell: the menu bar, the event loop's state.
struct ShellServices {
    // Offers to open a web page (shell/UpdateCheck.h). Not installed:
    // nothing.
    void (*PrvDisplayURLDialog)(const Str255& url) = nullptr;
};
ShellServices& Shell();

}  // namespace pv::services
