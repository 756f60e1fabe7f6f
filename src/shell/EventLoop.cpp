#include "shell/EventLoop.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "records/BatchRecords.h"
#include "batch/BatchWatchMode.h"
#include "batch/BatchWindow.h"
#include "batch/BatchWindowClicks.h"
#include "bridges/PrvDock.h"
#include "bridges/PrvSpotlight.h"
#include "bridges/PrvPackage.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserNotes.h"
#include "records/BrowserRecords.h"
#include "effects/CameraDownload.h"
#include "effects/EffectCommands.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/CompanionChecks.h"
#include "foundation/InputQueue.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/TempFiles.h"
#include "shell/UpdateEvents.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "metadata/OutsideTools.h"
#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/ExternalEditorMenu.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "printing/Acquisition.h"
#include "browser/BrowserKeys.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserWindow.h"
#include "browser/CrashLogMail.h"
#include "browser/FolderSorting.h"
#include "browser/IptcPanel.h"
#include "fileio/ReplaceContent.h"
#include "shell/ImageKeys.h"
#include "shell/LoopCursor.h"
#include "shell/BrowserContextCommands.h"
#include "browser/BrowserDrags.h"
#include "shell/ContextMenus.h"
#include "shell/SmallDialogs.h"
#include "slideshow/FramePlayback.h"
#include "tools/FilmPalette.h"
#include "slideshow/SlideshowKeys.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/StoryboardEditing.h"
#include "tools/DetailPalette.h"
#include "windows/BottomBar.h"
#include "windows/ScrollBars.h"
#include "records/WindowRecords.h"
#include "shell/CoreEvents.h"
#include "shell/EditorWatch.h"
#include "shell/EntryPoints.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "shell/MenuEnabling.h"
#include "shell/MouseDown.h"
#include "scripting/ScriptCommands.h"
#include "shell/OwnEvents.h"
#include "shell/UpdateCheck.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "records/Bildrec.h"
#include "windows/LayoutEditing.h"
#include "windows/TextRendering.h"
#include "windows/SelectionMarquee.h"

bool G_uselastclipboardsettings = false;
SInt32 G_qt_extensioncount = 0;
Handle G_qt_extensionrec = nullptr;
SInt32 G_qt_typcount = 0;
Handle G_qt_typrec = nullptr;

namespace pv::shell {

namespace {

std::vector<std::string> g_arguments;  // the process arguments after the program path
PassObserver g_passObserver = nullptr;

constexpr OSType kNoType = FourCC("    ");
constexpr SInt16 kEventLoopTextTool = 20;
constexpr UInt32 kMarqueeTicks = 20;  // ticks between two steps of the selection marquee
constexpr SInt16 kSmallScreenNote = 31;
constexpr SInt16 kAllMenuItemsNote = 38;
constexpr SInt16 kSaveCommandNote = 39;
constexpr SInt16 kEventLoopFileMenu = 160;
constexpr SInt16 kEventLoopEditMenu = 161;
constexpr SInt16 kEventLoopRedoItem = 2;
constexpr std::size_t kArgumentMax = 1024;
constexpr std::size_t kCrashLogTextSize = 2048;

const Parameterrec& EventLoopPrefs() { return *G_origingParameterPtr; }

// The core-suite handlers the loop installs (print documents is one of the
// application's own handlers, shell/OwnEvents.h).
struct HandlerEntry {
    AEEventClass eventClass;
    AEEventID eventID;
    AEEventHandlerProcPtr handler;
};
constexpr HandlerEntry kCoreHandlers[] = {
    {kCoreEventClass, kAEOpenApplication, OappEventAusfuehren},
    {kCoreEventClass, kAEOpenDocuments, OdocEventAusfuehren},
    {kCoreEventClass, FourCC("odo2"), Odo2EventAusfuehren},
    {kCoreEventClass, kAEQuitApplication, QuitEventAusfuehren},
    {kCoreEventClass, kAEShowPreferences, PrefEventAusfuehren},
};

void InstallCoreHandlers() {
    // A handler that cannot be installed leaves its event unserved; the loop
    // runs all the same.
    for (const HandlerEntry& e : kCoreHandlers)
        AEInstallEventHandler(e.eventClass, e.eventID, NewAEEventHandlerUPP(e.handler), 0, false);
}

void RemoveCoreHandlers() {
    for (const HandlerEntry& e : kCoreHandlers) AERemoveEventHandler(e.eventClass, e.eventID, e.handler, false);
}

// Hands the outside tools' places to the metadata layer (which locates
// them by itself in every other mode too).
void LocateHelperTools() { LocateOutsideTools(); }

// The process arguments into the input queue: a folder as kind 2 (with its
// own directory id), anything else as a file; no valid path: skipped.
void QueueArguments() {
    for (const std::string& full : g_arguments) {
        const std::string arg = full.substr(0, kArgumentMax);
        FSSpec spec;
        Boolean isFolder = false;
        if (PrvPathToSpec(arg.c_str(), &spec, &isFolder) != noErr) continue;
        if (isFolder) {
            FSSpec own;
            if (pv::bridges::FolderSpecOfPath(arg, own) != noErr) continue;
            spec.parID = own.parID;
            Inlisteergaenzen(spec, 2, kNoType);
        } else {
            Inlisteergaenzen(spec, 1, kNoType);
        }
    }
}

bool SmallScreen() {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    const Rect& r = screen.bounds;
    return r.right - r.left < 700 || r.bottom - r.top < 500;
}

// The browser at launch, considered once in the fourth pass.
void OpenBrowserAtLaunch() {
    if (G_openedbyevent || G_anfbrowserptr->Naechstes) return;
    AliasHandle alias = nullptr;
    if (EventLoopPrefs().Browserreopenkind == 1) alias = G_folderptr->Browserlast;
    else if (EventLoopPrefs().Browserreopenkind == 2) alias = G_folderptr->Browserselected;
    if (!alias) return;
    FSSpec spec;
    if (Getaliasspecrec(alias, spec) != noErr) return;
    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    if (Getdirid(alias, volume, dirID, name) != noErr) return;
    FSSpec folder = spec;
    folder.vRefNum = volume;
    folder.parID = dirID;
    Browserrec* browser = nullptr;
    Neuerbrowser(browser, folder);
}

// Reopens the batch window in watch mode when it was in that mode at the
// last quit (asking again before it deletes sources).
void ReopenAutomaticBatch() {
    if (!EventLoopPrefs().Batchautomodewasactive) return;
    Mfrec* mf = nullptr;
    Mehrfachoeffnen(mf);
    if (!mf || !mf->Dialog) return;
    Ueberwachungfortsetzen(mf);
}

bool ImageWindowInFront(Bildrec*& bild) {
    bild = nullptr;
    WindowRef front = FrontNonFloatingWindow();
    return front && Bildfenstersuchen(bild, front) && bild;
}

bool SlideshowRunning() { return G_slideshowrec.Showfenster && G_slideshowrec.Ladetask; }

bool SpaceHeld() {
    KeyMap keys{};
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    return (bytes[pv::ui::kVKSpace >> 3] >> (pv::ui::kVKSpace & 7)) & 1;
}

SInt16 CursorFor(WindowRef underMouse, Point globalMouse, bool& toolTracking) {
    CursorInputs in;
    in.window = underMouse;
    in.command = Apfel_taste;
    in.shift = Shift_taste;
    in.option = Alt_taste;
    in.control = Ctrl_taste;
    in.space = SpaceHeld();
    in.mouse = globalMouse;
    return ChooseCursor(in, toolTracking);
}

// The menu command of a command-key combination that has no menu item.
void FallbackCommand(const EventRecord& event, SInt16& menu, SInt16& item) {
    const unsigned char ch = static_cast<unsigned char>(event.message & charCodeMask);
    const UInt8 code = static_cast<UInt8>((event.message & keyCodeMask) >> 8);
    if (code == 51) {
        menu = 171;
        item = 1;
    } else if (ch == 8) {
        menu = 171;
        item = Alt_taste ? 2 : 1;
    } else if (ch == ';' || ch == ',') {
        menu = 174;
        bool second = Shift_taste;
        if (EventLoopPrefs().Displaytogglepreferenceshortcut) second = !second;
        item = second ? 2 : 1;
    }
}

// Set once files of the queue were opened ahead of a high-level event (so
// the first idle pass knows the start had files to open).
bool g_openedBeforeEvent = false;

void Dispatch(const EventRecord& event) {
    WindowRef window = nullptr;
    SInt16 part = 0;
    switch (event.what) {
        case mouseDown:
            part = FindWindow(event.where, &window);
            break;
        case updateEvt:
        case activateEvt:
            window = reinterpret_cast<WindowRef>(event.message);
            break;
        default:
            break;
    }
    if (window && (event.what == updateEvt || event.what == activateEvt || part == inContent))
        SetPortWindowPort(window);

    if (TwainIsOpen()) {
        EventRecord copy = event;
        if (TwainHandleEvent(copy, EventLoopPrefs().Twainclose, EventLoopPrefs().Twaininvertbw)) {
            Shownotifications();
            return;
        }
    }
    UseResFile(Meineresource);

    if (IsShowContextualMenuClick(&event)) {
        Mausformsetzen(kMausformPfeil);
        Klickinkontextmenue(event, event.where, false);
        Shownotifications();
        return;
    }
    switch (event.what) {
        case mouseDown:
            Mausklickauswerten(event, part, window);
            break;
        case keyDown:
        case autoKey:
            HandleKeyDown(event);
            break;
        case updateEvt:
            UpdateEventAusfuehren(window);
            break;
        case osEvt:
            OperatingSystemEventAusfuehren(UInt32(event.message));
            break;
        case kHighLevelEvent:
            // Files an earlier open event queued are opened before a later
            // event is served, so events take effect in the order they came:
            // a script that opens a file and then addresses "window 1" finds
            // its window even when its next event arrives before an idle pass.
            if (G_dialoganz <= 0)
                while (G_inanz > 0 && G_inhdl) {
                    g_openedBeforeEvent = true;
                    if (!Naechstedateioeffnen()) break;
                }
            HighLevelEventAusfuehren(&event);
            break;
        default:
            break;
    }
    Shownotifications();
}

void IdleChain() {
    Idlebrowser();
    Filmidle();
    Mehrfachidle();
    Checkforupdates();
    Shownotifications();
}

}  // namespace

void DispatchEvent(const EventRecord& event) { Dispatch(event); }

UInt32 SleepTicks(const SleepInputs& in) {
    if (in.sequenceGrabberActive || in.filesQueued || in.moviePlaying || in.slideshowRunning) return 0;
    if (in.toolTracking) return 1;
    return in.frontProcess ? 15 : 60;
}

void SetLoopArguments(int argc, const char* const* argv) {
    g_arguments.clear();
    for (int i = 1; i < argc && argv && argv[i]; ++i) g_arguments.emplace_back(argv[i]);
}

void SetPassObserver(PassObserver observer) { g_passObserver = observer; }

void FirstStepsDialog() {
    SInt32& position = G_dialogposptr->pos[kFirstStepsPosSlot];
    DialogRef dialog = ModalZeichnen(kFirstStepsDialogID, position);
    if (!dialog) return;
    for (SInt16 i : {10, 11, 12}) HideDialogItem(dialog, i);
    Controlstatussetzen(dialog, 9, false);
    SInt32 selection = EventLoopPrefs().Displayfirststepsselection;
    if (selection < 0 || selection > 4) selection = 0;
    Radiobuttons(dialog, 4, 8, SInt16(4 + selection));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
        if (item == 9 || item == 11 || item == 12) Checkbox(dialog, item);
        else if (item >= 4 && item <= 8) Radiobuttons(dialog, 4, 8, item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        if (Controlstatusholen(dialog, 9)) G_origingParameterPtr->Displayshowfirststeps = 0;
        for (SInt16 i = 4; i <= 8; ++i)
            if (Controlstatusholen(dialog, i)) G_origingParameterPtr->Displayfirststepsselection = i - 4;
    }
    ModalLoeschen(dialog, position);
    if (item != 1) return;
    static constexpr SInt16 kFileItems[] = {2, 4, 26, 31};
    const SInt32 chosen = EventLoopPrefs().Displayfirststepsselection;
    if (chosen >= 0 && chosen < 4) Menuebehandlung(kEventLoopFileMenu, kFileItems[chosen], 0, false);
}

void CameraCheck() {
    SInt32 answer = 0;
    for (SInt32 index = 0; index <= 5 && answer >= 0; ++index) {
        Str255 name;
        answer = CameraGetName(index, name);
        if (answer < 1) continue;
        Str255 count;
        NumToString(answer, count);
        ParamText(name, count, Str255(), Str255());
        SInt32& position = G_dialogposptr->pos[kCameraPosSlot];
        DialogRef dialog = ModalZeichnen(kCameraDialogID, position);
        if (!dialog) continue;
        SInt16 item = 0;
        do {
            Modalwartenauftastenormal(dialog, item);
        } while (item == 0);
        ModalLoeschen(dialog, position);
        if (item == 1 || item == 7) {
            Downloadallimage(index, item == 1);
        } else if (item == 3) {
            FSSpec folder;
            if (Getunusedfoldername(folder) == noErr) Downloadsomeimage(index, folder);
        }
    }
}

void CrashLogCheck() {
    char date[kCrashLogTextSize];
    char path[kCrashLogTextSize];
    PrvFindCrashLog(date, sizeof date, path, sizeof path);
    const std::size_t length = strnlen(date, sizeof date);
    if (length == 0) return;
    Str255 found;
    found.assign(std::string_view(date, length > 255 ? 255 : length));
    Str255& remembered = G_prefstrptr->str[kCrashLogSlot];
    if (EqualString(found, remembered, false, false)) return;
    if (remembered[0] != 0) Emailcrashlog(path);
    remembered = found;
}

void HandleKeyDown(const EventRecord& event) {
    unsigned char ch = static_cast<unsigned char>(event.message & charCodeMask);
    const UInt8 code = static_cast<UInt8>((event.message & keyCodeMask) >> 8);
    const SInt16 modifiers = SInt16(event.modifiers);
    const bool plainCommand = Apfel_taste && !Alt_taste && !Shift_taste;
    auto run = [&](SInt16 menu, SInt16 item) { Menuebehandlung(menu, item, modifiers, Ctrl_taste); };

    WindowRef front = FrontNonFloatingWindow();
    Bildrec* bild = nullptr;
    const bool image = ImageWindowInFront(bild);
    Browserrec* browser = nullptr;
    const bool isBrowser = front && Browsersuchen(browser, front) && browser;
    Mfrec* mf = nullptr;
    const bool isBatch = front && Mfsuchen(mf, front) && mf;

    // 1. Command-option digits in a browser keep their digit.
    static constexpr UInt8 kDigitCodes[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};  // "0" to "9"
    if (Apfel_taste && Alt_taste && isBrowser)
        for (int d = 0; d < 10; ++d)
            if (code == kDigitCodes[d]) ch = static_cast<unsigned char>('0' + d);
    // 2. The batch window's own shortcuts.
    if (Apfel_taste && isBatch && Mfshortcutauswerten(mf, Shift_taste, Apfel_taste, ch)) return;
    // 3 to 7. Browser shortcuts.
    if (Apfel_taste && isBrowser) {
        if (Shift_taste && (ch == 'O' || ch == 'o')) return Doshiftopen(browser);
        if (Alt_taste && code == 15) return Browserrevealinfinder(browser);
        if (Alt_taste && code == 46) return Docopymovefiles(browser, 1);
        const bool digit = ch >= '0' && ch <= '9';
        const bool optionThree = ch == '3' && Alt_taste && !Shift_taste && !Ctrl_taste;
        if (digit && !optionThree)
            return Tasteinbrowser(browser, code, ch, Apfel_taste, Shift_taste, Alt_taste, Ctrl_taste, event);
        if (ch == 'N' || ch == 'n') {
            if (!browser->Edittxnobjekt) Browserneuerordner(browser);
            return;
        }
    }
    // Shift-Command-Z redoes, as Command-Y does (the desktop's custom beside
    // the menu's own key), when Redo is enabled.
    if (Apfel_taste && Shift_taste && !Alt_taste && (ch == 'z' || ch == 'Z' || ch == 26)) {
        Menueflagssetzen(modifiers);
        MenuRef edit = GetMenuHandle(kEventLoopEditMenu);
        if (edit && IsMenuItemEnabled(edit, kEventLoopRedoItem)) run(kEventLoopEditMenu, kEventLoopRedoItem);
        return;
    }
    // 8 to 12. Command keys with a meaning of their own before the menus.
    if (plainCommand && ch == '=' && image) return run(137, 14);
    if (plainCommand && ch == 'd') return run(kEventLoopFileMenu, 26);
    if (plainCommand && image && (code == pv::ui::kVKLeftArrow || code == pv::ui::kVKRightArrow))
        return run(150, code == pv::ui::kVKLeftArrow ? 6 : 5);
    if (Alt_taste && !Apfel_taste && image) {
        switch (code) {
            case pv::ui::kVKLeftArrow: return run(131, 1);
            case pv::ui::kVKRightArrow: return run(131, 2);
            case pv::ui::kVKUpArrow: return run(131, 3);
            case pv::ui::kVKDownArrow: return run(131, 4);
            default: break;
        }
    }
    if (Apfel_taste && image && bild->Seitenanzahl > 0 &&
        (code == pv::ui::kVKPageUp || code == pv::ui::kVKPageDown)) {
        if (code == pv::ui::kVKPageUp && bild->Seitenindex > 0) run(150, 2);
        else if (code == pv::ui::kVKPageDown && bild->Seitenindex + 1 < bild->Seitenanzahl) run(150, 1);
        return;
    }
    // 13. Control with A, H or V: the menus' control equivalents.
    if (Ctrl_taste && (ch == 1 || ch == 8 || ch == 22)) {
        Menueflagssetzen(modifiers);
        const UInt32 choice = MenuEvent(&event);
        if (choice >> 16) run(SInt16(choice >> 16), SInt16(choice & 0xFFFF));
        return;
    }

    // 14. Keys that belong to the front window: without command, and the
    // space, navigation and function keys whatever the modifiers.
    static constexpr UInt8 kWindowKeyCodes[] = {126, 125, 124, 123, 120, 99, 118, 96, 97, 98, 100, 101, 109, 116, 121};
    bool windowKey = !Apfel_taste || ch == ' ' || ch == 202 || ch == '.' || G_slideshowrec.Showfenster;
    for (UInt8 k : kWindowKeyCodes) windowKey = windowKey || code == k;
    if (windowKey) {
        if (Apfel_taste && image && code == pv::ui::kVKLeftArrow) {
            if (bild->Seitenanzahl > 0 && bild->Seitenindex > 0)
                Seitenwechselausfuehren(bild, FourCC("ask "), bild->Seitenindex - 1);
            return;
        }
        if (Apfel_taste && image && code == pv::ui::kVKRightArrow) {
            if (bild->Seitenanzahl > 0 && bild->Seitenindex + 1 < bild->Seitenanzahl)
                Seitenwechselausfuehren(bild, FourCC("ask "), bild->Seitenindex + 1);
            return;
        }
        if (Apfel_taste && image && code == pv::ui::kVKUpArrow) {
            if (bild->Dateispec.name[0] != 0) Bildordnerinbrowseroeffnen(bild);
            return;
        }
        // The key routine of the front window's kind; an image counts with
        // its palettes.
        Layoutrec* layout = nullptr;
        Storyboardrec* storyboard = nullptr;
        Bildrec* owner = nullptr;
        if (front && Bildfenstersuchen(owner, front) && owner)
            return Tasteinbild(owner, code, ch, Apfel_taste, Alt_taste, event);
        if (front && Layoutfenstersuchen(layout, front) && layout) return Tasteinlayout(layout, code, ch, event);
        if (isBrowser) return Tasteinbrowser(browser, code, ch, Apfel_taste, Shift_taste, Alt_taste, Ctrl_taste, event);
        if (front && Storyboardsuchen(storyboard, front) && storyboard)
            return Tasteinstoryboard(storyboard, code, ch, event);
        if (isBatch) return Klickinmehrfach(mf, event.where, front, event);
        if (G_slideshowrec.Showfenster) return Slideshowtaste(event);
        return;
    }

    // 15. A command-key combination: the menus, then the keys without an item.
    Menueflagssetzen(modifiers);
    const UInt32 choice = MenuEvent(&event);
    SInt16 menu = SInt16(choice >> 16);
    SInt16 item = SInt16(choice & 0xFFFF);
    if (menu == 0) {
        item = 0;
        FallbackCommand(event, menu, item);
    }
    run(menu, item);
}

}  // namespace pv::shell

using namespace pv::shell;

namespace {

// Starts the server of the application's socket. A socket folder that cannot
// be used (another user's, open to others) leaves the program without one:
// that is said once, on standard error and, with a person at the screen, in
// an alert, since pixvane-send and pixvane-script cannot reach it then.
void ServeOtherPrograms() {
    if (pv::ae::StartServer(pv::ae::kPixvaneSignature) == noErr || pv::ae::ServerRunning()) return;
    static bool said = false;  // a loop started again says it no more
    const std::string problem = pv::ae::SocketFolderProblem();
    if (problem.empty() || said) return;
    said = true;
    const std::string line = "Pixvane cannot receive files or scripts from other programs (pixvane-send, "
                             "pixvane-script): " + problem + ".";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (pv::ui::ModalAnswersAtOnce()) return;
    pv::alerts::StandardAlert alert;
    alert.message = Str255(line.substr(0, 255));
    alert.messageUtf8 = line;
    alert.defaultTitle = "OK";
    alert.defaultButton = 1;
    pv::alerts::ShowStandardAlert(alert);
}

}  // namespace

void Hauptschleife() {
    // Before the loop.
    G_uselastclipboardsettings = false;
    G_slideshowspec = FSSpec();
    G_digitalgecheckt = false;
    Ende = false;
    G_openedbyevent = false;

    InstallCoreHandlers();
    InstallOwnEventHandlers();
    // The scripting dictionary, after the loop's own handlers.
    InstallAppleEventHandlers();
    // Other processes reach the handlers through the application's socket
    // (served until the shutdown, so that the reply to a quit event still
    // reaches its sender). Another instance that serves it already leaves
    // this one without.
    if (!pv::ae::ServerRunning()) ServeOtherPrograms();
    if (EventLoopPrefs().Digitalcameracheckonlaunch) CheckForCameraOnLaunch();
    PrvInstallDockMenu();
    if (PasLastBrowserValid()) PrvAddDockBrowserItem();
    LocateHelperTools();
    ProcessSerialNumber self{};
    GetCurrentProcess(&self);
    Cleartempitems();
    TwainInitIdentity();
    UInt32 marqueeTick = TickCount();
    Menueflagssetzen(0);
    const bool smallScreen = SmallScreen();
    Checkautomator();
    Checkcolorpickers();
    Checkservices();
    Updatefiltermenu();
    // The movie types of a loop started again replace the last ones.
    if (G_qt_extensionrec) DisposeHandle(G_qt_extensionrec);
    if (G_qt_typrec) DisposeHandle(G_qt_typrec);
    G_qt_extensionrec = G_qt_typrec = nullptr;
    PrvGetMovieFileTypes(G_qt_extensioncount, G_qt_extensionrec, G_qt_typcount, G_qt_typrec);
    QueueArguments();
    ReopenAutomaticBatch();

    SInt32 passCounter = 4;
    bool browserAtLaunchDone = false;
    bool crashLogChecked = false;
    bool smallScreenNoteShown = false;
    bool firstIdleDone = false;
    bool note38Shown = false;
    bool note39Shown = false;
    bool toolTracking = false;
    SInt32 pass = 0;

    for (;;) {
        if (Ende) {
            // The registration made before the loop ends with it, whether
            // or not a source is open.
            TwainCloseSource();
            break;
        }
        ++pass;
        // The file managers' actions are checked once, after the first-run
        // question was answered: a run that could not ask (headless, or
        // started for an event) leaves the check to the run that asks.
        if (EventLoopPrefs().Cmiasked == 0 && EventLoopPrefs().Installasked != 0) {
            Checkcmi(0);
            G_origingParameterPtr->Cmiasked = 1;
        }
        if (--passCounter <= 0 && !browserAtLaunchDone) {
            browserAtLaunchDone = true;
            OpenBrowserAtLaunch();
        }
        if (!crashLogChecked) {
            crashLogChecked = true;
            CrashLogCheck();
        }
        if (smallScreen && !smallScreenNoteShown) {
            smallScreenNoteShown = true;
            Notealrtausfuehren(kSmallScreenNote, Str255(), 0);
        }
        if (!EventAvail(everyEvent, nullptr)) {
            const bool queueHadEntries = G_inanz > 0 || firstIdleDone || g_openedBeforeEvent;
            Naechstedateioeffnen();
            // First steps are for a person who started the program, not for
            // a program started to serve an event.
            if (!queueHadEntries && EventLoopPrefs().Displayshowfirststeps && !pv::ae::LaunchedForEvent()) FirstStepsDialog();
            firstIdleDone = true;
            if (!G_digitalgecheckt) {
                G_digitalgecheckt = true;
                if (EventLoopPrefs().Digitalcameracheckonlaunch) CameraCheck();
            }
            if (!note38Shown && !EventLoopPrefs().Showallmenuitems) {
                note38Shown = true;
                Notealrtausfuehren(kAllMenuItemsNote, Str255(), 0);
            }
            if (!note39Shown && !EventLoopPrefs().Showsavecommand) {
                note39Shown = true;
                Notealrtausfuehren(kSaveCommandNote, Str255(), 0);
            }
            UpdateCheckIdle();
            Checkbatchitems();
        }
        if (G_anfdateiptr && G_aktdatei == -1 && !G_slideshowrec.Showfenster) Slideshowstarten(true, 1, false, true);

        ProcessSerialNumber front{};
        Boolean isFront = false;
        if (GetFrontProcess(&front) == noErr) SameProcess(&self, &front, &isFront);

        EventRecord event;
        if (TwainIsOpen()) {
            TwainHandleEvent(event, EventLoopPrefs().Twainclose, EventLoopPrefs().Twaininvertbw);
            if (!TwainIsOpen()) Twainnachbearbeiten();
        }
        UseResFile(Meineresource);

        Bildrec* frontImage = nullptr;
        const bool imageInFront = ImageWindowInFront(frontImage);
        if (imageInFront && frontImage->Werkzeugcode == kEventLoopTextTool) Showfontmenu();
        else Hidefontmenu();
        // The Filters menu's title in the bar follows the front window too.
        if (G_filterhdl && IsMenuItemEnabled(G_filterhdl, 0) != imageInFront) {
            if (imageInFront) EnableMenuItem(G_filterhdl, 0);
            else DisableMenuItem(G_filterhdl, 0);
            InvalMenuBar();
        }

        SleepInputs sleep;
        sleep.sequenceGrabberActive = PrvSequenceGrabberActive() != 0;
        sleep.filesQueued = G_inanz > 0;
        sleep.moviePlaying = Filmwirdabgespielt();
        sleep.slideshowRunning = SlideshowRunning();
        sleep.toolTracking = toolTracking;
        sleep.frontProcess = isFront;
        // What a modal loop (an alert, a file dialog) held while the user
        // answered it is served now, before what came after.
        pv::ui::ReleaseHeldHighLevelEvents();
        bool eventTaken = WaitNextEvent(everyEvent, &event, SleepTicks(sleep), nullptr);

        const UInt32 modifiers = event.what == keyDown ? event.modifiers : GetCurrentKeyModifiers();
        Apfel_taste = (modifiers & cmdKey) != 0;
        Shift_taste = (modifiers & shiftKey) != 0;
        Alt_taste = (modifiers & optionKey) != 0;
        Ctrl_taste = (modifiers & controlKey) != 0;

        WindowRef underMouse = nullptr;
        if (FrontNonFloatingWindow()) FindWindow(event.where, &underMouse);

        SeqGrabIdle();
        Mfrec* mf = nullptr;
        WindowRef frontWindow = FrontNonFloatingWindow();
        SInt16 cursor = 0;
        if (frontWindow && Mfsuchen(mf, frontWindow) && mf) {
            Adjustcontrolsmehrfach(mf, mf->Dialog, false, event.modifiers);
        } else {
            cursor = CursorFor(underMouse, event.where, toolTracking);
        }
        Mausformsetzen(cursor);
        Detailmausverfolgen(underMouse, event.where);
        Browseriptcmausverfolgen(underMouse, event.where);

        // The selection marquee of the front image runs a step every third
        // of a second.
        if (ImageWindowInFront(frontImage) && TickCount() - marqueeTick > kMarqueeTicks) {
            Bildmarkierung(frontImage);
            Textboxausgeben(frontImage);
            marqueeTick = TickCount();
        }
        // The film palette's paste and delete buttons follow the clipboard
        // and the frames (drawn again only when their state changes).
        if (ImageWindowInFront(frontImage)) Filmstatussetzen(frontImage);

        Slideshowidle(0);
        Globalthreadidle();
        // Files dropped on a browser are copied here, after the drag.
        for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes)
            if (!b->Ordnerablage.empty() || !b->Eigenablage.empty()) Browsercopy(b);

        bool idle = false;
        if (!eventTaken) {
            idle = true;
            IdleChain();
        } else {
            Dispatch(event);
        }
        if (g_passObserver) g_passObserver(pass, idle);
    }

    RemoveOwnEventHandlers();
    RemoveCoreHandlers();
}
