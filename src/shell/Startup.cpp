#include "shell/Startup.h"

#include <cfenv>
#include <chrono>
#include <thread>
#include <new>
#include <optional>

#include "platform/files/Files.h"
#include "records/BatchRecords.h"
#include "browser/BrowserWindow.h"
#include "bridges/PrvAppIcons.h"
#include "bridges/PrvDialogs.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvMrSID.h"
#include "records/BrowserRecords.h"
#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/CompanionChecks.h"
#include "foundation/Palettes.h"
#include "foundation/InternalFonts.h"
#include "bridges/PrvTextFields.h"
#include "foundation/InputQueue.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Utilities.h"
#include "platform/appleevents/AESocket.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "prefs/FilterMenus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "prefs/Prefs.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "printing/PrintSession.h"
#include "records/PrintObjects.h"
#include "shell/CommandLine.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/SmallDialogs.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowSettings.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/FileListWindow.h"

namespace {

bool g_initialised = false;  // Programminit succeeded and Programmende has not run
bool g_commandlinerun = false;  // the start is for the command-line mode

constexpr SInt16 kAllocationFailedMessage = 32;  // list 400: not enough memory to start
constexpr SInt32 kDateCacheSize = 512;
constexpr SInt16 kPluginsSubfolder = 4;
constexpr SInt32 kDicomTagEntries = 700;
constexpr UInt32 kCoreGraphicsTextRendering = 2;
constexpr int kReplyDrainMs = 200;

// The guarded allocations of the start-up: each runs only while all before
// it succeeded; a failure shows message 32 once and makes the start fail.
class Guard {
public:
    // Runs `allocate` (returns success) when nothing failed before.
    template <typename F>
    void Step(F allocate) {
        if (!ok_) return;
        if (!allocate()) {
            ok_ = false;
            ALRTOK(kAllocationFailedMessage, Str255(), Str255(), 0);
        }
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
};

}  // namespace

namespace pv::shell {

bool AllocateWindowList() {
    Handle h = NewHandleClear(Size(sizeof(Utilfensterrec)));
    if (!h) return false;
    auto* rec = new (*h) Utilfensterrec{};
    rec->region = NewRgn();
    if (!rec->region) {
        DisposeHandle(h);
        return false;
    }
    rec->count = 0;
    G_utilfensterhdl = reinterpret_cast<Utilfensterrec**>(h);
    return true;
}

void DisposeWindowList() {
    if (!G_utilfensterhdl) return;
    if (*G_utilfensterhdl && (*G_utilfensterhdl)->region) DisposeRgn((*G_utilfensterhdl)->region);
    DisposeHandle(reinterpret_cast<Handle>(G_utilfensterhdl));
    G_utilfensterhdl = nullptr;
}

}  // namespace pv::shell

namespace {

// The dummy heads of the document window lists: zero-filled records that
// end their lists.
void ClearListHeads() {
    *G_anfbildptr = Bildrec{};
    *G_anfstoryboardptr = Storyboardrec{};
    *G_anflayoutptr = Layoutrec{};
    *G_anfbrowserptr = Browserrec{};
    *G_anfmfptr = Mfrec{};
}

void DisposeDicomTags() {
    if (!G_tagdicomhdl) return;
    // Each of the table's entries may own a handle of its own.
    if (GetHandleSize(G_tagdicomhdl) >= Size(kDicomTagEntries * sizeof(Handle))) {
        auto* entries = reinterpret_cast<Handle*>(*G_tagdicomhdl);
        for (SInt32 i = 0; i < kDicomTagEntries; ++i)
            if (entries[i]) DisposeHandle(entries[i]);
    }
    DisposeHandle(G_tagdicomhdl);
    G_tagdicomhdl = nullptr;
}

// The shutdown; true when the settings reached the disk.
bool Shutdown() {
    if (!g_initialised) return false;
    g_initialised = false;
    if (pv::ae::ServerRunning()) {
        // The reply to the event that ended the loop (a quit event) is
        // written by the server's thread after the handler returned: give it
        // a moment before the connections close.
        std::this_thread::sleep_for(std::chrono::milliseconds(kReplyDrainMs));
        pv::ae::StopServer();
    }
    DisposeDicomTags();
    if (G_inhdl) {
        DisposeHandle(G_inhdl);
        G_inhdl = nullptr;
    }
    G_inanz = 0;
    // The settings are saved exactly once, here.
    const bool saved = Prefssichern();
    Extensionsfreigeben();
    pv::shell::DisposeWindowList();
    PrvUnregisterIcons();
    ClearListHeads();
    Dateilisteloeschen();
    Initutilities();
    // Frees what the settings records own: the action sets, the formats' own
    // extensions, the histories, the print objects.
    pv::prefs::ReleaseSettings();
    if (G_fontmenuhdl) {
        DisposeMenu(G_fontmenuhdl);
        G_fontmenuhdl = nullptr;
    }
    if (G_datecacheptr) {
        DisposePtr(G_datecacheptr);
        G_datecacheptr = nullptr;
    }
    PrintDisposeGlobals(&G_pageformat, &G_printsettings);
    return saved;
}

}  // namespace

Boolean Programminit() {
    G_iptcappendmode = false;
    G_tempcounter = 0;
    std::fesetround(FE_TONEAREST);
    G_showerrors = true;
    PrintInitGlobals(&G_pageformat, &G_printsettings);
    G_lastreglergueltig = false;
    G_tagdicomhdl = nullptr;
    G_filerequesteroffen = false;
    G_evtflag = false;
    G_inanz = 0;

    Guard guard;
    // The input queue: the rest of the program relies on it, so a start
    // without it fails like a guarded allocation.
    if (G_inhdl) DisposeHandle(G_inhdl);
    G_inhdl = nullptr;
    guard.Step([] {
        G_inhdl = NewHandleClear(Size(kInlisteStartplaetze) * Size(sizeof(Inlisteeintrag)));
        return G_inhdl != nullptr;
    });

    G_dialoganz = 0;
    for (auto& d : G_dialogarr) d = nullptr;
    G_fontmenuhdl = nullptr;
    G_modalmausform = 0;
    Meineresource = CurResFile();

    // The settings records are the store's own records: emptied as freshly
    // allocated ones (releasing what an earlier start left in them).
    pv::prefs::ReleaseSettings();
    *G_folderptr = Folderrec{};
    guard.Step([] {
        *G_prefstrptr = Prefstrrec{};
        return true;
    });
    guard.Step([] {
        *G_origingParameterPtr = Parameterrec{};
        return true;
    });
    guard.Step([] {
        *G_slideshowsettingsptr = Slideshowsettingsrec{};
        Standardsetzen();
        // The Actions folders are made for the person's own action files;
        // a command-line run is given its file by path.
        if (!g_commandlinerun) Actionsinitialisieren();
        return true;
    });
    guard.Step([] {
        *G_dialogposptr = Dialogposrec{};
        return true;
    });
    pv::shell::DisposeWindowList();
    guard.Step(pv::shell::AllocateWindowList);

    Init_lade_ostypen();
    guard.Step([] {
        ClearListHeads();
        return true;
    });

    G_slideshowrec.Showfenster = nullptr;
    G_slideshowrec.Toolfenster = nullptr;
    G_clipboardrec.Clipfenster = nullptr;
    G_listerec.Listefenster = nullptr;

    Standardfarbpalettesetzen();
    // The application's icons are registered at their first use (a menu
    // that shows one, a window that draws one): a command-line run draws none.

    Boolean result = false;
    if (guard.ok()) {
        Prefsladen();
        result = Menueaufbauen(true);
        Extensionseinlesen(1);
        // The scripts feed only the Scripts menu: a command-line run shows
        // no menu, and the menu reads them when it is first shown.
        if (g_commandlinerun)
            Scriptsvergessen();
        else
            Scriptseinlesen();
        // A command-line run shows no open dialog, so it gets the popups'
        // table without the popups (the open dialog builds them if needed).
        if (g_commandlinerun)
            Formattabellesetzen();
        else
            Formatpopupsbereitstellen();
    }
    // Scratch files that ended processes left behind are cleared by the next
    // start with a window; a command-line run makes no undo levels and
    // leaves them.
    if (!g_commandlinerun) Undodateienaufraeumen();

    Initutilities();
    if (G_datecacheptr) DisposePtr(G_datecacheptr);
    G_datecacheptr = NewPtrClear(kDateCacheSize);
    // Web links open through the desktop's opener (xdg-open, else gio);
    // without one, links do nothing. A command-line run shows no link and
    // does not look for it.
    G_icinitialized = !g_commandlinerun &&
                      (!pv::bridges::FindProgram("xdg-open").empty() || !pv::bridges::FindProgram("gio").empty());
    UInt32 oldFlags = 0;
    PrvSwapQDTextFlags(kCoreGraphicsTextRendering, &oldFlags);

    // The MrSID framework is looked for by a start with a window; a
    // command-line run found its Plug-ins folders with the plug-ins above.
    if (!g_commandlinerun) {
        FSSpec localPlugins;
        FSSpec userPlugins;
        Supportordnerda(0, localPlugins, kPluginsSubfolder, true);
        Supportordnerda(1, userPlugins, kPluginsSubfolder, true);
        PrvCheckMrSIDFramework(localPlugins, userPlugins);
    }

    G_letzterordner = FSSpec();
    g_initialised = result;
    return result;
}

void Programmende() { Shutdown(); }

namespace pv::shell {

bool CommandLineStart() { return g_commandlinerun; }

MainResult RunMainProgram(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                          bool quitImmediately) {
    (void)err;
    MainResult result;
    // The main module's initialiser: the globals first, then the menu module
    // with the modules it uses.
    Top_init();
    Menues_init();
    Browser_init();
    // A fresh start: the arrow cursor, no events left from before, no filter
    // menu yet.
    InitCursor();
    FlushEvents(everyEvent, 0);
    G_filterhdl = nullptr;
    // The text engine of the text fields; it ends the process itself when it
    // cannot start.
    PrvInitTextension();
    struct EndTextEngine {
        ~EndTextEngine() { PrvTerminateTextension(); }
    } endTextEngine;
    Initinternalfontlist();
    const bool commandLine = CommandLineRequested(argc, argv);
    g_commandlinerun = commandLine;
    // A command-line run ends by itself: the folders it names are resolved
    // once for the run.
    std::optional<pv::files::CanonicalPathRun> pfade;
    if (g_commandlinerun) pfade.emplace();
    const bool started = Programminit();
    g_commandlinerun = false;
    if (!started) {
        // Nothing is saved and nothing freed.
        result.exitStatus = 1;
        return result;
    }
    Initmodal();
    // Not in command-line mode (a script waits for no dialog), nor when the
    // program was started to open files: the person wants to see those;
    // the dialog comes at the next plain start.
    bool filesGiven = false;
    for (int i = 1; i < argc; ++i) filesGiven = filesGiven || (argv[i] && argv[i][0] != '-');
    if (!commandLine && !filesGiven) Additionsdialog();
    if (commandLine) {
        std::fputs("Pixvane launched in commandline mode\n", out);
        std::fflush(out);
        const CommandLineResult cl = RunCommandLine(argc, argv, out);
        result.exitStatus = cl.exitStatus;
        if (cl.end == CommandLineEnd::ExitNow) {
            // Ends at once: no shutdown work, nothing saved.
            g_initialised = false;
            return result;
        }
    } else if (!quitImmediately) {
        SetLoopArguments(argc, argv);
        Hauptschleife();
    }
    result.settingsSaved = Shutdown();
    return result;
}

}  // namespace pv::shell
