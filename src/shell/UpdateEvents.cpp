#include "shell/UpdateEvents.h"

#include "records/BatchRecords.h"
#include "batch/BatchWindow.h"
#include "bridges/PrvFiles.h"
#include "browser/BrowserNotes.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserRedraw.h"
#include "effects/ProfileQuestion.h"
#include "foundation/WindowLookup.h"
#include "platform/appleevents/AEProcess.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "slideshow/SlideshowDisplay.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardWindow.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/ClipboardWindow.h"
#include "windows/FileListWindow.h"
#include "windows/ImageDrawing.h"
#include "windows/LayoutWindow.h"

namespace {

// Notes numbers of the notes' list.
constexpr SInt16 kNoteLesernotiz = 48;
constexpr SInt16 kNoteIptc = 30;
constexpr SInt16 kNoteTransparenz = 34;

// The name a note shows for the image: the file's long name, as Mac Roman;
// the name of the FSSpec when the file cannot be found (an
// untitled image, a file moved away).
Str255 Notizdateiname(const Bildrec& bild) {
    Str255 name;
    HFSUniStr255 unicode;
    SInt32 exists = 0;
    if (!bild.Dateispec.name.empty() && PrvGetLongName(bild.Dateispec, unicode, exists, name) == noErr && exists &&
        !name.empty())
        return name;
    name = bild.Dateispec.name;
    return name;
}

// True when the window is one of the browser's own windows or the keyword
// palette. Browsersuchen answers for the front non-floating window when it
// is asked with the front window; a floating window of another kind in
// front must not be routed to that browser's redraw.
bool Gehoertzumbrowser(const Browserrec& browser, WindowRef window) {
    return window == browser.Browserfenster || (browser.Subfenster && window == browser.Subfenster) ||
           (browser.Iptcfenster && window == browser.Iptcfenster) ||
           (G_keywordwindowrec.Keywordfenster && window == G_keywordwindowrec.Keywordfenster);
}

bool IsSuspendResume(UInt32 message) { return (message >> 24) == suspendResumeMessage; }

// Suspend: remember whether the clipboard window is open, then close it.
void Suspendieren() {
    G_zwischenablageoeffnen = G_clipboardrec.Clipfenster != nullptr;
    if (G_zwischenablageoeffnen) Clipboardfensterschliessen();
}

}  // namespace

namespace pv::foundation::detail {

void Shownotes(Bildrec* bild) {
    if (!bild) return;
    const Parameterrec& prefs = *G_origingParameterPtr;
    if (G_dialoganz > 0 || G_scriptaktiv || !G_shownotifications || prefs.Batchsilentmode != 0) return;

    // Each flag is set before its note is shown: a note's dialog hands the
    // update events of the windows behind it back here, and they must find
    // the note already taken.
    if (bild->Lesernotizanstehend && !bild->Lesernotizgezeigt) {
        bild->Lesernotizgezeigt = true;
        Notealrtausfuehren(kNoteLesernotiz, Notizdateiname(*bild), 0);
    }
    if (bild->Iptcnotizanstehend != 0) {
        bild->Iptcnotizanstehend = 0;
        Notealrtausfuehren(kNoteIptc, Notizdateiname(*bild), 0);
    }
    if (bild->Transparenzaktiv && prefs.Displayusepatternfortransparency != 0 && bild->Transparenznotizgezeigt == 0) {
        bild->Transparenznotizgezeigt = 1;
        Notealrtausfuehren(kNoteTransparenz, Notizdateiname(*bild), 0);
    }
    if (bild->Profilfragegestellt == 0 && !bild->Farbabgleich && bild->Bildtiefe == 32 &&
        prefs.Defaultprofilemode == 1) {
        bild->Profilfragegestellt = 1;
        if (!bild->Bildfilm) Askforprofile(bild);
    }
}

}  // namespace pv::foundation::detail

void UpdateEventAusfuehren(WindowRef window) {
    if (!window) return;

    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window)) {
        Redraw_layout(window, true);
        return;
    }

    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window)) {
        Redraw(bild, true, window);
        // Notes only for the image's own window, when the active document
        // window belongs to the same image and no dialog is open.
        Bildrec* vorne = nullptr;
        if (window == bild->Bildfenster && G_dialoganz <= 0 && Bildfenstersuchen(vorne, FrontNonFloatingWindow()) &&
            vorne == bild)
            pv::foundation::detail::Shownotes(bild);
        return;
    }

    if (Listefenstersuchen(window)) {
        Redrawlistefenster(window, true);
        return;
    }
    if (Clipboardfenstersuchen(window)) {
        Redrawclipboardfenster(true);
        return;
    }

    Browserrec* browser = nullptr;
    if (Browsersuchen(browser, window) && Gehoertzumbrowser(*browser, window)) {
        Redrawbrowser(browser, window, true, true);
        return;
    }

    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window)) {
        Redrawstoryboard(window, true);
        return;
    }
    Mfrec* mf = nullptr;
    if (Mfsuchen(mf, window)) {
        Redrawmehrfach(window, true);
        return;
    }
    if (Slideshowfenstersuchen(window)) Redrawslideshow(window, true);
}

void Shownotifications() {
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, FrontNonFloatingWindow())) pv::foundation::detail::Shownotes(bild);
}

void OperatingSystemEventAusfuehren(UInt32 message) {
    if (!IsSuspendResume(message)) return;
    if (message & resumeFlag) {
        if (G_zwischenablageoeffnen && !G_clipboardrec.Clipfenster) Clipboardfensteroeffnen();
        G_mausform = -1;
    } else {
        Suspendieren();
    }
}

void OperatingSystemEventAusfuehrenModal(UInt32 message) {
    if (!IsSuspendResume(message)) return;
    if (message & resumeFlag)
        G_mausform = -1;
    else
        Suspendieren();
}

OSErr HighLevelEventAusfuehren(const EventRecord* event) {
    if (!event) return paramErr;
    return AEProcessAppleEvent(event);
}
