// Fills the tables of foundation/UpperServices.h with the upper layers'
// routines. This file is linked into every program (pixvane, the tests, the
// fuzz targets, the benchmarks) as an object of its own, not through the
// library, so its start-up code always runs, before main.

#include "foundation/UpperServices.h"

#include "windows/TextLayers.h"
#include "batch/NameRuns.h"
#include "batch/RenameRun.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserDrags.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserNotes.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserWindow.h"
#include "browser/IconFiles.h"
#include "browser/IconWall.h"
#include "browser/IconPreviews.h"
#include "browser/ResourceExtras.h"
#include "browser/StoredPreviews.h"
#include "effects/ColourProfiles.h"
#include "effects/InfoFieldSelection.h"
#include "effects/VideoEffects.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "effects/Margins.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "fileio/FormatCodes.h"
#include "printing/Acquisition.h"
#include "processing/filters/BuiltinFilterServices.h"
#include "printing/PrintSession.h"
#include "scripting/GpsDisplay.h"
#include "shell/Clipboard.h"
#include "shell/BrowserContextCommands.h"
#include "shell/FolderNavigation.h"
#include "shell/MenuBar.h"
#include "shell/ImageEditCommands.h"
#include "shell/ImageKeys.h"
#include "shell/MenuEnabling.h"
#include "shell/MenuDispatch.h"
#include "shell/SmallDialogs.h"
#include "shell/UpdateEvents.h"
#include "shell/WheelAndTextInput.h"
#include "shell/WindowActivation.h"
#include "shell/WindowClosing.h"
#include "shell/WindowHandlers.h"
#include "slideshow/FramePlayback.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowMovie.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/StoryboardFiles.h"
#include "tools/Selection.h"
#include "tools/ToolHelpers.h"
#include "windows/PictureRendering.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/FilmFrameCommands.h"
#include "windows/ImageDrawing.h"
#include "windows/NewImage.h"
#include "windows/Screens.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"
#include "browser/IptcEditing.h"
#include "fileio/FormatDecision.h"
#include "fileio/Save.h"
#include "shell/MoreMenuCommands.h"
#include "tools/ToolColours.h"
#include "shell/UpdateCheck.h"
#include "shell/ContextMenus.h"
#include "shell/EntryPoints.h"
#include "slideshow/FilmFrames.h"
#include "tools/RubberBand.h"
#include "windows/DragHandlers.h"
#include "windows/ResourceCopies.h"
#include "browser/ExifDates.h"
#include "browser/FlatView.h"
#include "browser/NameSearch.h"
#include "browser/BrowserClicks.h"
#include "fileio/PreviewsAndIcons.h"
#include "shell/PreferencesApply.h"

namespace {

// Stores plain function addresses, so each routine's signature has to match its slot in
// WindowServices and a mismatch stops the build here. Function pointers carry no default
// arguments: a caller going through the table passes every argument, even where the routine's own
// header lets some be left out. The function writes to the table it is given and to nothing else.
void InstallWindowServices(pv::services::WindowServices& t) {
    t.Getgrayregionsincludingui = &Getgrayregionsincludingui;
    t.Fensterinhaltloeschen = &Fensterinhaltloeschen;
    t.Dateilisteanzahl = &Dateilisteanzahl;
    t.Listealsstrauslesen = &Listealsstrauslesen;
    t.Listefensterloeschen = &Listefensterloeschen;
    t.Dateilisteloeschen = &Dateilisteloeschen;
    t.Texteintrageinfuegen = &Texteintrageinfuegen;
    t.Dateilistefensteroeffnen = &Dateilistefensteroeffnen;
    t.Bildnranspringen = &Bildnranspringen;
    t.Bildgeaendert = &Bildgeaendert;
    t.Fensternamesetzen = &Fensternamesetzen;
    // Menues_init also calls this initialiser directly, so the slot is a second way to the same
    // routine and not a separate set-up step.
    t.Fensterutilities_init = &Fensterutilities_init;
    t.Freescreengworlds = &Freescreengworlds;
    t.Copyscreentogworld = &Copyscreentogworld;
    t.Redraw = &Redraw;
    t.Markierungloeschen = &Markierungloeschen;
    t.Pvdeleteselectioninmasterbitmap = &Pvdeleteselectioninmasterbitmap;
    t.Bildaufmaximalegroesse = &Bildaufmaximalegroesse;
    t.Neuesbild = &Neuesbild;
    t.Bildinhaltloeschen = &Bildinhaltloeschen;
    t.Bildfilmhdlloeschen = &Bildfilmhdlloeschen;
    t.Istypeavailable = &Istypeavailable;
    // The cast spells out the signature wanted, with the window and the flag both taken by
    // reference, so that another overload of the same name cannot be chosen by mistake.
    t.Fenster_loeschen = static_cast<void (*)(WindowRef&, bool&)>(&Fenster_loeschen);
    // Narrows the long parameter list of Picthdlauspacken to the five values the slot's callers
    // have. The lambda captures nothing, which is what lets it turn into a plain function pointer;
    // capturing a local here would break that conversion.
    t.Pictinbildrendern = [](Bildrec* bild, Handle picture, SInt32 size, const FSSpec& file, SInt32 mode) {
        // The file is used twice: its name alone, converted to a Str255, and later the whole
        // FSSpec. The literals between them are positional, so a parameter added to
        // Picthdlauspacken has to be matched at the same place here; several neighbours are bools
        // or null pointers, which the compiler would let change places unnoticed.
        return Picthdlauspacken(bild, nullptr, picture, size, false, Str255(file.name), FourCC("    "), Str255(), true,
                                false, false, nullptr, file, 0, 0, mode, nullptr, false, nullptr, nullptr);
    };
}

// The table is flat although its routines come from several namespaces: layers, filters and
// effects are qualified below, the others are global. Slot and routine share a name in each line,
// which makes a crossed assignment between two routines of equal signature visible to the eye; the
// compiler would accept it.
void InstallToolServices(pv::services::ToolServices& t) {
    t.Bildretten = &Bildretten;
    t.Layerfuerganzbildeinrechnen = &pv::layers::Layerfuerganzbildeinrechnen;
    // The three filter entries come from the same namespace and are installed together, so a
    // caller that lists, describes and applies filters through the table stays with one
    // implementation.
    t.Builtinfilterlist = &pv::filters::Builtinfilterlist;
    t.Builtinfilterdescription = &pv::filters::Builtinfilterdescription;
    t.Builtinfilterapply = &pv::filters::Builtinfilterapply;
    t.Aktbildundoaus = &Aktbildundoaus;
    t.Tempsavenow = &Tempsavenow;
    t.Temprestorenow = &Temprestorenow;
    t.Tempdeletenow = &Tempdeletenow;
    t.Pvgetselectiondata = &Pvgetselectiondata;
    t.Pvreturnselectiondata = &Pvreturnselectiondata;
    t.Gifframekopieren = &Gifframekopieren;
    t.Randanfuegenausfuehren = &Randanfuegenausfuehren;
    t.Cropbox = &pv::effects::Cropbox;
    t.PrvChooseTransitionEffect = &PrvChooseTransitionEffect;
    t.Breitehoehewertetesten = &Breitehoehewertetesten;
    t.Gworldskalieren = &Gworldskalieren;
    t.Gworldskalierensoft = &Gworldskalierensoft;
    t.Naechstebewegung = &Naechstebewegung;
    t.Setgenericprofiles = &Setgenericprofiles;
    t.Farbensetzen = &Farbensetzen;
    t.Farbenzuruecksetzen = &Farbenzuruecksetzen;
    t.Selecttheinformation = &Selecttheinformation;
    t.Wartenaufmaus = &Wartenaufmaus;
}

// Loading, saving and format detection are reached through these slots by code that does not
// include the fileio headers itself. As in the other tables, a new slot needs its line here,
// because nothing in this function notices one that was left out.
void InstallFileServices(pv::services::FileServices& t) {
    t.Bildladen = &Bildladen;
    t.Formatholen = &Formatholen;
    t.Bildspeichern = &Bildspeichern;
    t.Dateieinlesen = &Dateieinlesen;
    t.Bildiconerzeugen = &Bildiconerzeugen;
    t.PrvJpegLibraryVersion = &PrvJpegLibraryVersion;
}

// Most slots take an address as it is; the two lambdas below adapt a browser routine whose
// parameters or result differ from what the slot offers.
void InstallDocumentServices(pv::services::DocumentServices& t) {
    t.Idlebrowser = &Idlebrowser;
    t.Thumbwertesetzen = &Thumbwertesetzen;
    t.Browserneuberechnung = &Browserneuberechnung;
    t.Slideshowmovieevent = &Slideshowmovieevent;
    t.Refreshdatei = &Refreshdatei;
    t.Notealrtausfuehren = &Notealrtausfuehren;
    t.Foldericoneinpacken = &Foldericoneinpacken;
    t.Resourceinfosichern = &Resourceinfosichern;
    // The keyword palette's keywords go to the browser's selected files, the
    // first of them being the target.
    t.Browsernamensuchen = &Browsernamensuchen;
    // The slot passes only the browser, so the second argument is fixed to false for every call
    // made through the table. A caller that needs true has to call the routine directly.
    t.Browserauswahloeffnen = [](Browserrec* browser) { Browserauswahloeffnen(browser, false); };
    // Returns whether there was a file to apply the keywords to, not whether applying them
    // succeeded: the outcome of Browsersetkeyword is not looked at.
    t.Browserkeywordsanwenden = [](Browserrec* browser, Ptr liste) {
        // Without a browser there is no list to walk, and the caller gets the same false as for a
        // browser with nothing marked.
        if (!browser) return false;
        // Counts marked and unmarked entries alike, so it is a position in the whole list. With
        // entries A, B, C, D and only C and D marked, the loop stops at C with i at 2, not 0.
        SInt32 i = 0;
        for (const Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++i)
            if (e->Markiert) {
                // Set before the call below, so that the keyword routine finds the new target in
                // the browser record and not the one left by an earlier call.
                browser->Keywordzielindex = i;
                Browsersetkeyword(browser, liste);
                // Leaving at the first marked entry keeps it the target and makes one call serve
                // the whole selection; going on would call the routine again for each further
                // marked file.
                return true;
            }
        // Reached when the list is empty or has no marked entry. Keywordzielindex then keeps its
        // former value, so it says nothing about the current selection after a false.
        return false;
    };
    t.Iconwandeinpacken = &Iconwandeinpacken;
    t.Replacechars = &Replacechars;
    t.Abspielen = &Abspielen;
    t.Browserdokopieren = &Browserdokopieren;
    t.Storyboardladen = &Storyboardladen;
    t.Icnsauspacken = &Icnsauspacken;
    t.Standardaufloesungsetzen = &Standardaufloesungsetzen;
    t.PrintUnlockOrientation = &PrintUnlockOrientation;
    t.PrintGetPaperRect = &PrintGetPaperRect;
    t.PrintGetPageRect = &PrintGetPageRect;
    t.SeqGrabClose = &SeqGrabClose;
    t.Browserhintergrundundtextfarbesetzen = &Browserhintergrundundtextfarbesetzen;
    t.Neuerbrowser = &Neuerbrowser;
    t.Browserdosearch = &Browserdosearch;
    t.Nameenthalten = &Nameenthalten;
    t.Bufferfreigeben = &Bufferfreigeben;
    t.Slideshowoeffnen = &Slideshowoeffnen;
    t.Slideshowschliessen = &Slideshowschliessen;
    // The leading colons start the lookup in the global namespace, so a function of the same name
    // declared in this file's unnamed namespace would not be taken instead.
    t.Getexifdate = &::Getexifdate;
    t.Slideshowordnerleseschalter = &Slideshowordnerleseschalter;
    t.Gifbildrendern = &Gifbildrendern;
    t.Gifbilderkomponieren = &Gifbilderkomponieren;
    t.Drawshadow = &Drawshadow;
    t.Thmvorhanden = &Thmvorhanden;
    t.Iptcmetadatenaktualisieren = &Iptcmetadatenaktualisieren;
    t.Dosetfiledate = &Dosetfiledate;
    t.Kameradateienumbenennen = &pv::batch::Kameradateienumbenennen;
}

// Connects lower code with event handlers, menus, dialogs and the clipboard. The handlers are only
// stored here; installing the table calls none of them.
void InstallShellServices(pv::services::ShellServices& t) {
    // Programminit calls this routine directly for a start with a window, but uses
    // Formattabellesetzen in a command-line run, so there the popups are not built during
    // start-up.
    t.Formatpopupsbereitstellen = &Formatpopupsbereitstellen;
    t.Bildscrolleventhandler = &Bildscrolleventhandler;
    t.PasPastePICT = &PasPastePICT;
    t.PasPasteTIFF = &PasPasteTIFF;
    t.Filmscrolleventhandler = &Filmscrolleventhandler;
    t.Bildtexteventhandler = &Bildtexteventhandler;
    t.Infotexteventhandler = &Infotexteventhandler;
    t.Bildeventhandler = &Bildeventhandler;
    t.Layouteventhandler = &Layouteventhandler;
    t.Listeeventhandler = &Listeeventhandler;
    t.Clipboardeventhandler = &Clipboardeventhandler;
    t.Browsereventhandler = &Browsereventhandler;
    t.Browserscrolleventhandler = &Browserscrolleventhandler;
    t.Slideshowtooleventhandler = &Slideshowtooleventhandler;
    t.Slideshowscrolleventhandler = &Slideshowscrolleventhandler;
    // Reports its answer through a reference parameter, which is part of the slot's type; the page
    // is meaningful only when the call returns true.
    t.Seitenzahlholen = &Seitenzahlholen;
    t.Menuebehandlung = &Menuebehandlung;
    t.Keywordeventhandler = &Keywordeventhandler;
    t.Keywordscrolleventhandler = &Keywordscrolleventhandler;
    t.Mehrfacheventhandler = &Mehrfacheventhandler;
    t.Mehrfachscrolleventhandler = &Mehrfachscrolleventhandler;
    t.Storyboardeventhandler = &Storyboardeventhandler;
    t.Storyboardscrolleventhandler = &Storyboardscrolleventhandler;
    t.Slideshoweventhandler = &Slideshoweventhandler;
    t.Slideshowmainscrolleventhandler = &Slideshowmainscrolleventhandler;
    t.Fensteraktivieren = &Fensteraktivieren;
    t.Fensterdeaktivieren = &Fensterdeaktivieren;
    t.UpdateEventAusfuehren = &UpdateEventAusfuehren;
    t.OperatingSystemEventAusfuehrenModal = &OperatingSystemEventAusfuehrenModal;
    t.HighLevelEventAusfuehren = &HighLevelEventAusfuehren;
    t.Hidefontmenu = &Hidefontmenu;
    t.DoUpdateEventAusfuehren = &DoUpdateEventAusfuehren;
    t.Bildwirklichschliessen = &Bildwirklichschliessen;
    t.Bildimordner = &Bildimordner;
    t.Fetchnextimage = &Fetchnextimage;
    t.Showfontmenu = &Showfontmenu;
    t.MenuMessage = &pv::shell::MenuMessage;
    t.Dateikopierenpfad = &pv::shell::context::Dateikopierenpfad;
    t.PrvDisplayURLDialog = &PrvDisplayURLDialog;
    t.Pvopenwebbrowserwithurl = &Pvopenwebbrowserwithurl;
    // Forwards its three arguments unchanged. Being a call and not an address, it lets the
    // compiler convert arguments where the routine's own parameter types differ from the slot's.
    t.Pvshowingoogleearth = [](Bildrec* bild, SInt16 mode, const Str255& name) { ::Pvshowingoogleearth(bild, mode, name); };
    t.Clipboardsetzen = &::Clipboardsetzen;
    t.Clipboardholen = &::Clipboardholen;
    t.Klickinkontextmenue = &::Klickinkontextmenue;
    t.Starttwain = &::Starttwain;
    t.Voreinstellungenuebernehmen = &::Voreinstellungenuebernehmen;
    t.Tabkeyinbild = &::Tabkeyinbild;
}

// The variable exists for its initialiser, which fills the five tables during static
// initialisation. C++ leaves the order between source files open, so a static initialiser
// elsewhere must not rely on a slot being filled already; code started from main can.
const bool g_installed = [] {
    // The five calls may stand in any order, since each one fills its own table and reads none of
    // the others.
    InstallWindowServices(pv::services::Windows());
    InstallToolServices(pv::services::Tools());
    InstallFileServices(pv::services::Files());
    InstallDocumentServices(pv::services::Documents());
    InstallShellServices(pv::services::Shell());
    // The lambda has to return something for the constant to be initialised with; the value itself
    // carries no information.
    return true;
}();

}  // namespace
