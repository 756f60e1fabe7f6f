/*
 * Runs the dialog that downloads images from a camera, a card or a folder, together with its
 * options dialog and helpers that copy files without any dialog. Downloadsomeimage is the main
 * path: it builds the image list, takes the row selection, collects IPTC data and a destination,
 * and hands the marks to CameraDownloadSelected. Downloadfromfolder enters that path with a chosen
 * folder and a fresh name from Getunusedfoldername. While the list dialog is open, g_downloadliste
 * links it to its drawing, filter and wheel callbacks. The image list has to outlive the dialog,
 * because the download still reads it. Settings come from the shared preference record, which
 * Downloadoptionen changes on OK.
 */
#include "effects/CameraDownload.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "bridges/PrvGWorld.h"
#include "effects/CameraAccess.h"
#include "codecs/Iptc.h"
#include "effects/EdgeAndFrame.h"
#include "formats/tiffjpeg/CameraDownload.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "metadata/IptcDialog.h"
#include "platform/files/Folders.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"

namespace fs = std::filesystem;

namespace {

// The list dialog and the options dialog both use position slot 114 of G_dialogposptr.
constexpr SInt16 kDownloaddialog = 450, kDownloadoptionendialog = 475, kDownloadposslot = 114;
// Items of the list dialog. In both dialogs item 1 goes on and item 2 leaves, so neither has a
// constant here.
constexpr SInt16 kDlliste = 3, kDlanzahl = 5, kDlkopf = 6, kDloptionen = 7;
// Items of the options dialog. The four radio buttons from kDoart0 to kDoart3 must stay
// consecutive, since the stored kind is the item minus kDoart0: item 14 is kind 2.
constexpr SInt16 kDoloeschen = 3, kDoleerzeichen = 4, kDosymbol = 5, kDomonat = 6, kDoprofil = 7, kDoprofilwahl = 8,
                 kDoprofilname = 9, kDoiptcfragen = 10, kDoordnername = 11, kDoart0 = 12, kDoart3 = 15,
                 kDoumbenennen = 16, kDomuster = 17, kDoskript = 18, kDoskriptwahl = 19, kDonullen = 20,
                 kDoiptc = 21, kDovorlage = 22;
constexpr SInt16 kDlordnermeldung = 1112;   // "Download"
constexpr SInt16 kDlordnerprompt = 1026;    // the destination folder's prompt
constexpr SInt16 kDlknopf = 1010;           // the OK title of the options from the list
// Preview, Name, Size, Pixel size, Date: the columns the camera list's rows
// draw (CameraListDrawRow).
constexpr SInt16 kDlspalten[5] = {342, 68, 871, 870, 967};
// Left edge of each heading, in dots from the left of the header item; paired by index with
// kDlspalten, so both arrays must keep the same length and order.
constexpr SInt16 kDlspaltenx[5] = {20, 100, 220, 320, 480};
// Indexes into G_prefstrptr->str. An empty string there means that nothing is chosen.
constexpr SInt16 kPrefstrMuster = 118, kPrefstrVorlage = 119;  // names of the chosen pattern and template
constexpr short kDlzeilenhoehe = 82;

// The open list dialog, for its wheel handler.
struct Downloadlisterec {
    DialogRef dialog = nullptr;
    // Nil until CreateCustomList has filled it and again after LDispose, so the callbacks test it
    // before use.
    ListHandle liste = nullptr;
};
// Points at a local variable of Downloadsomeimage, so it must be nil again before that function
// returns; nil means that no list is open.
Downloadlisterec* g_downloadliste = nullptr;

// Compares the whole extension with its dot, ignoring case: ".JPG" becomes ".jpg" and matches,
// while "jpg" or an empty extension does not. The parameter is a copy, so lowering it leaves the
// caller's string alone.
bool DlBildendung(std::string endung) {
    // The cast matters: tolower is undefined for negative values, which a signed char gives for
    // bytes above 127.
    for (char& c : endung) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kEndungen[] = {".jpg", ".jpeg", ".jpe", ".tif", ".tiff", ".png", ".gif", ".bmp", ".heic",
                                            ".heif", ".crw", ".cr2", ".cr3", ".nef", ".nrw", ".arw", ".srf", ".sr2",
                                            ".orf", ".rw2", ".raf", ".dng", ".pef", ".x3f", ".mrw", ".kdc", ".dcr",
                                            ".3fr", ".erf", ".mef", ".mos", ".rwl", ".srw", ".raw", ".mov", ".mp4",
                                            ".avi", ".mts", ".m4v", ".3gp", ".wav"};
    return std::find(std::begin(kEndungen), std::end(kEndungen), endung) != std::end(kEndungen);
}

// An empty result stands for a failed conversion; callers test for it instead of an error code.
std::string DlPfad(const FSSpec& spec) {
    std::string pfad;
    return pv::files::SpecToPath(spec, pfad) == noErr ? pfad : std::string();
}

void Downloadlistezeichnen(DialogRef d, DialogItemIndex item) {
    if (g_downloadliste && g_downloadliste->liste) LUpdate(nullptr, g_downloadliste->liste);
    Rect r = Itemrechteck(d, SInt16(item));
    // One dot outwards, so that the frame lies around the list and not over its outermost dots.
    InsetRect(&r, -1, -1);
    // Multiplying by 257 spreads an 8-bit level over the 16 bits of a colour component: 128
    // becomes 32896, or 0x8080.
    const RGBColor grau{128 * 257, 128 * 257, 128 * 257};
    RGBForeColor(&grau);
    FrameRect(&r);
    // Puts the port back to black, or whatever is drawn next would come out grey.
    ForeColor(blackColor);
}

void DlKopfzeichnen(DialogRef d, DialogItemIndex item) {
    Rect r = Itemrechteck(d, SInt16(item));
    Rect rahmen = r;
    InsetRect(&rahmen, -1, -1);
    const RGBColor grau{128 * 257, 128 * 257, 128 * 257};
    RGBForeColor(&grau);
    FrameRect(&rahmen);
    ForeColor(blackColor);
    // Clears the old headings before they are drawn again. The frame survives because it was drawn
    // on the rectangle enlarged by one dot.
    EraseRect(&r);
    for (int k = 0; k < 5; ++k) {
        Str255 text;
        Stringholen(kDlspalten[k], text);
        MoveTo(short(r.left + kDlspaltenx[k]), short(r.bottom - 1));
        DrawString(text);
    }
}

// Scrolls the list when the wheel turns over it. Each eventNotHandledErr leaves the event to other
// handlers, as when no list is open or the pointer is outside the list item.
OSStatus Downloadlisterad(EventHandlerCallRef, EventRef event, void*) {
    if (!g_downloadliste || !g_downloadliste->liste) return eventNotHandledErr;
    SInt32 delta = 0;
    Point ort{};
    if (!Mausradimdialog(event, g_downloadliste->dialog, delta, ort)) return eventNotHandledErr;
    const Rect r = Itemrechteck(g_downloadliste->dialog, kDlliste);
    if (!PtInRect(ort, &r)) return eventNotHandledErr;
    // The sign is turned between wheel and list: a delta of 3 scrolls by -3 rows. The column
    // offset stays 0 because the list has a single column.
    LScroll(0, short(-delta), g_downloadliste->liste);
    return noErr;
}

// The bottom of dataBounds is exclusive, so an empty list selects nothing. A short is enough as
// counter because Downloadsomeimage adds at most 32000 rows.
void DlAllewaehlen(ListHandle l) {
    for (short i = 0; i < (**l).dataBounds.bottom; ++i) LSetSelect(true, Cell{i, 0}, l);
}

// With true as its first argument LGetSelect searches onwards from the given cell, so starting at
// 0,0 finds a selection in whichever row it is. A nil list counts as having none.
bool DlHatauswahl(ListHandle l) {
    Cell c{0, 0};
    return l && LGetSelect(true, &c, l);
}

// Event filter of the list dialog. It handles clicks in the list and Command-A itself and passes
// the rest to Rahmenfilter. Returning true with the list as item ends the wait, so the loop in
// Downloadsomeimage comes round and sets the OK button from the new selection.
Boolean DlFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (!g_downloadliste || !e) return false;
    ListHandle l = g_downloadliste->liste;
    if (e->what == mouseDown && l) {
        Point p = e->where;
        // GlobalToLocal converts to the current port, so the dialog's port has to be set first.
        SetPortDialogPort(d);
        GlobalToLocal(&p);
        const Rect r = Itemrechteck(d, kDlliste);
        if (PtInRect(p, &r)) {
            // LClick tracks the mouse until the button is released and uses the modifiers to
            // extend or toggle the selection.
            LClick(p, e->modifiers, l);
            *item = kDlliste;
            return true;
        }
    } else if ((e->what == keyDown || e->what == autoKey) && l) {
        const char zeichen = char(e->message & charCodeMask);
        if ((e->modifiers & cmdKey) && (zeichen == 'a' || zeichen == 'A')) {
            DlAllewaehlen(l);
            // Item 1 is enabled at once; the dialog loop then sets it again from the actual
            // selection, which covers an empty list.
            Controlflagsetzen(d, 1, true);
            *item = kDlliste;
            return true;
        }
    }
    return Rahmenfilter(d, e, item);
}

// The names of the files of a support subfolder, for a popup.
std::vector<Str255> DlSupportdateien(SInt16 unterordner) {
    std::vector<Str255> namen;
    FSSpec ordner{};
    // The false asks for the folder without further action here; when it is not available the
    // popup simply stays without names.
    if (!Supportordnerda(kSupportUserDomain, ordner, unterordner, false)) return namen;
    const std::string pfad = DlPfad(ordner);
    std::error_code fehler;
    if (pfad.empty() || !fs::is_directory(pfad, fehler)) return namen;
    for (const auto& e : fs::directory_iterator(pfad, fehler)) {
        const std::string name = e.path().filename().string();
        // Leaves out names starting with a dot as well as subfolders, so that only choosable files
        // reach the popup.
        if (name.empty() || name[0] == '.' || !e.is_regular_file(fehler)) continue;
        namen.push_back(Str255(name));
    }
    // A directory is read in no defined order; sorting keeps the popup the same from one opening
    // to the next.
    std::sort(namen.begin(), namen.end(), [](const Str255& a, const Str255& b) { return a.view() < b.view(); });
    return namen;
}

// Refills a popup with the names and chooses the stored one (item 1 when it
// is missing); the popup is dimmed when it is empty.
void DlPopupfuellen(DialogRef d, SInt16 item, const std::vector<Str255>& namen, const Str255& gewaehlt) {
    MenuRef menu = Popupmenuhandleholen(d, item);
    ControlRef c = nullptr;
    if (!menu || GetDialogItemAsControl(d, item, &c) != noErr || !c) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    // Stays at 1 when no name below matches the stored one.
    SInt16 wahl = 1;
    for (const Str255& n : namen) {
        // AppendMenuItemText takes the name literally, so characters that AppendMenu would read as
        // menu codes, such as a slash or a parenthesis, remain part of it.
        AppendMenuItemText(menu, n);
        // The item just added is the last, so the menu's count is its number. Case and accents are
        // ignored, and if two names match, the later one is taken.
        if (EqualString(n, gewaehlt, false, false)) wahl = SInt16(CountMenuItems(menu));
    }
    // The maximum comes before the value, since a control limits its value to its current range.
    SetControlMaximum(c, SInt16(namen.size()));
    SetControlValue(c, wahl);
    Controlflagsetzen(d, item, !namen.empty());
}

// Reads back what DlPopupfuellen offered. A missing control or a value outside the menu gives an
// empty text, which Downloadoptionen treats as no choice.
Str255 DlPopuptext(DialogRef d, SInt16 item) {
    Str255 text;
    MenuRef menu = Popupmenuhandleholen(d, item);
    ControlRef c = nullptr;
    if (!menu || GetDialogItemAsControl(d, item, &c) != noErr || !c) return text;
    const SInt16 wert = SInt16(GetControlValue(c));
    if (wert >= 1 && wert <= CountMenuItems(menu)) GetMenuItemText(menu, MenuItemIndex(wert), text);
    return text;
}

// Run before each wait of the options loop, so dimming follows every click. It only dims; the
// ticks of dimmed boxes stay as they are and are still stored on OK.
void DlOptionenaktivieren(DialogRef d) {
    // Item 14, the radio button of kind 2, on which the leading spaces, the month name and the
    // leading zeros depend.
    const bool nachdatum = Controlstatusholen(d, kDoart0 + 2);
    Controlflagsetzen(d, kDoleerzeichen, nachdatum);
    Controlflagsetzen(d, kDomonat, nachdatum);
    // Spaces and zeros exclude each other: with kind 2 chosen and the spaces ticked, the zeros are
    // dimmed.
    Controlflagsetzen(d, kDonullen, nachdatum && !Controlstatusholen(d, kDoleerzeichen));
    Controlflagsetzen(d, kDoprofilwahl, Controlstatusholen(d, kDoprofil));
}

// Lets the user choose a file of the type and stores its alias in place of
// the old one; true with `datei` naming the file.
bool DlAliaswaehlen(OSType typ, AliasHandle& alias, FSSpec& datei) {
    // A cancelled choice or a failed alias leaves here, with the old alias untouched.
    AliasHandle neu = nullptr;
    if (!Pv_standardgetfiledialog(&typ, 1, datei) || Newaliasfuerfile(datei, neu) != noErr) return false;
    // The old handle goes only once the new one exists; the caller's variable then owns the new
    // one.
    if (alias) DisposeHandle(reinterpret_cast<Handle>(alias));
    alias = neu;
    return true;
}

// Gives an empty name both for a nil alias and for one that cannot be resolved.
Str255 DlAliasname(AliasHandle alias) {
    FSSpec spec{};
    return alias && Getaliasspecrec(alias, spec) == noErr ? Str255(spec.name) : Str255();
}

}  // namespace

namespace pv::effects {

// Walks the folder with all its subfolders and returns the sorted paths of the files DlBildendung
// accepts. A path that is no folder gives an empty list; an error while walking ends the walk and
// keeps what was found.
std::vector<std::string> Downloadbilderimordner(const std::string& ordner) {
    std::vector<std::string> dateien;
    std::error_code fehler;
    if (!fs::is_directory(ordner, fehler)) return dateien;
    fs::recursive_directory_iterator it(ordner, fs::directory_options::skip_permission_denied, fehler);
    // Stepping on with increment sets or clears the error code anew, so a failed type query on one
    // entry does not end the loop.
    for (; !fehler && it != fs::recursive_directory_iterator(); it.increment(fehler)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry alone would not do: without this call the iterator would still
            // descend into the hidden folder.
            if (it->is_directory(fehler)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(fehler) && DlBildendung(p.extension().string())) dateien.push_back(p.string());
    }
    std::sort(dateien.begin(), dateien.end());
    return dateien;
}

// Copies the files one after another and goes on after a failure. The result is the number
// written, or the first error if nothing was written: of three files with one unreadable it is 2,
// with all three unreadable ioErr. An empty list gives 0.
SInt32 Downloaddateien(const std::vector<std::string>& dateien, const FSSpec& ziel, bool loeschen) {
    const std::string zielpfad = DlPfad(ziel);
    SInt32 zielid = 0;
    // The spec names the destination folder itself, so its own id is looked up to serve as parent
    // of the files.
    if (zielpfad.empty() || pv::files::PathToDirID(zielpfad, zielid) != noErr) return dirNFErr;
    SInt32 geschrieben = 0;
    OSErr erster = noErr;
    for (const std::string& quelle : dateien) {
        std::ifstream ein(quelle, std::ios::binary);
        std::error_code fehler;
        const auto groesse = fs::file_size(quelle, fehler);
        // The size is later passed as SInt32, so 0x7FFFFFFF bytes is the largest file taken.
        if (!ein || fehler || groesse > 0x7FFFFFFF) {
            if (erster == noErr) erster = ioErr;
            continue;
        }
        std::vector<char> daten;
        try {
            daten.assign(std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>());
        } catch (const std::bad_alloc&) {
            if (erster == noErr) erster = memFullErr;
            continue;
        }
        // Fewer or more bytes than the file size means an incomplete read or a file that changed
        // meanwhile. It is not written, and so its source is not deleted either.
        if (daten.size() != groesse) {
            if (erster == noErr) erster = ioErr;
            continue;
        }
        FSSpec datei{};
        datei.vRefNum = ziel.vRefNum;
        datei.parID = zielid;
        // The copy keeps the source's name in its own characters (UTF-8 on
        // the disk), not its bytes read as Mac Roman.
        const std::string name = fs::path(quelle).filename().string();
        // The spec's name field holds at most 63 bytes; the full name is passed separately to
        // PasFileWegschreiben.
        datei.name = Str63(name.substr(0, 63));
        OSErr status = noErr;
        PasFileWegschreiben(datei, name, daten.data(), SInt32(daten.size()), status);
        if (status != noErr) {
            // A positive status becomes ioErr, because a positive result of this function would
            // read as a number of files.
            if (erster == noErr) erster = status < 0 ? status : OSErr(ioErr);
            continue;
        }
        ++geschrieben;
        // Reached only after a write that reported noErr. A failed removal changes neither the
        // count nor the result.
        if (loeschen) fs::remove(quelle, fehler);
    }
    return geschrieben > 0 || erster == noErr ? geschrieben : erster;
}

}  // namespace pv::effects

// Finds a name for a new folder in the pictures folder but does not create it; Downloadsomeimage
// does that when the kind is 1. With the date text 3/5/24 and the word Download, the first try is
// "3-5-24, Download 1", then 2 and so on.
OSErr Getunusedfoldername(FSSpec& folder) {
    Str255 datum, meldung;
    Prvdatestring(Prvcurrentseconds(), 0, datum);
    Stringholen(kDlordnermeldung, meldung);
    SInt16 volume = 0;
    SInt32 bilder = 0;
    // The true asks FindFolder to create the pictures folder if it does not exist yet.
    const OSErr status = FindFolder(kOnSystemDisk, kPictureDocumentsFolderType, true, &volume, &bilder);
    if (status != noErr) return status;
    // The date's separators become hyphens: a slash (a colon in the file
    // system's own names) would read as a path or a time.
    std::string tag = datum.str();
    for (char& c : tag)
        if (c == '/' || c == ':') c = '-';
    for (SInt32 n = 1; n < 100000; ++n) {
        std::string name = tag + ", " + meldung.str() + " " + std::to_string(n);
        // An FSSpec name has room for 63 bytes.
        if (name.size() > 63) name.resize(63);
        SInt32 id = 0;
        // Failing to get a folder id is what marks the name as free.
        if (Getspecdirid(Str255(name), bilder, volume, id) != noErr) {
            folder = FSSpec{};
            folder.vRefNum = volume;
            folder.parID = bilder;
            folder.name = Str63(name);
            return noErr;
        }
    }
    return dupFNErr;
}

// Lets the user choose a source folder and opens the list on it. Cancelling the choice or failing
// to turn it into a path ends without a message.
void Downloadfromfolder() {
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    if (!Pfadholen(volume, ordner, name, nullptr, 0)) return;
    std::string pfad;
    if (pv::files::DirIDToPath(ordner, pfad) != noErr) return;
    FSSpec quelle{};
    // Going through the path yields a spec that names the chosen folder itself, as
    // CameraBuildImageList expects for its folder.
    if (pv::files::PathToSpec(pfad, quelle) != noErr) return;
    FSSpec ziel{};
    const OSErr status = Getunusedfoldername(ziel);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(), 0);
        return;
    }
    // Index -1 stands for no camera, so the list is read from the folder.
    Downloadsomeimage(-1, ziel, false, &quelle);
}

// Returns 1 for OK and 2 for Cancel, and also 2 when the preference records or the dialog are
// missing, so callers see that nothing was changed. Called from the list dialog, it gives the OK
// button another title.
SInt16 Downloadoptionen(const FSSpec& ziel, bool auslistendialog) {
    if (!G_origingParameterPtr || !G_dialogposptr || !G_prefstrptr) return 2;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kDownloadposslot];
    DialogRef d = Modalzeichnennoshow(kDownloadoptionendialog, position);
    if (!d) return 2;
    if (auslistendialog) {
        Str255 titel;
        Stringholen(kDlknopf, titel);
        ControlRef ok = nullptr;
        if (GetDialogItemAsControl(d, 1, &ok) == noErr && ok) SetControlTitle(ok, titel);
    }
    // A stored kind outside 0 to 3 is limited so that one radio button is on: 7 becomes 3 and
    // selects item 15.
    Radiobuttons(d, kDoart0, kDoart3, SInt16(kDoart0 + std::clamp<SInt32>(p.Digitalcameraphotodownloadkind, 0, 3)));
    // Ties each checkbox to its preference. The same table loads the boxes here and stores them
    // after OK, so a new checkbox needs only a row.
    const std::pair<SInt16, SInt32*> schalter[] = {
        {kDoloeschen, &p.Digitalcameradeleteafterdownload}, {kDoleerzeichen, &p.Browsersortinsubfolderleadingspaces},
        {kDosymbol, &p.Digitalcameraaddicon},               {kDomonat, &p.Browseraddmonthname},
        {kDoprofil, &p.Digitalcameraaddicc},                {kDoiptcfragen, &p.Digitalcameraaskiptc},
        {kDoumbenennen, &p.Digitalcameraapplyrename},       {kDoskript, &p.Digitalcamerausescript},
        {kDonullen, &p.Browsersortleadingzeros},            {kDoiptc, &p.Digitalcameraapplyiptc}};
    for (const auto& [item, wert] : schalter) Controlstatussetzen(d, item, *wert != 0);
    ItemTextSetzen(d, kDoordnername, Str255(ziel.name));
    AliasHandle profil = G_folderptr ? G_folderptr->Iccalias : nullptr;
    ItemTextSetzen(d, kDoprofilname, DlAliasname(profil));
    DlPopupfuellen(d, kDomuster, DlSupportdateien(kSupportRename), G_prefstrptr->str[kPrefstrMuster]);
    DlPopupfuellen(d, kDovorlage, DlSupportdateien(kSupportIPTC), G_prefstrptr->str[kPrefstrVorlage]);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        // At the head of the loop, so it applies to the first display as well as after each click.
        DlOptionenaktivieren(d);
        Modalwartenauftastenormal(d, item);
        if (item >= kDoart0 && item <= kDoart3) {
            Radiobuttons(d, kDoart0, kDoart3, item);
        } else if (item == kDoprofilwahl && G_folderptr) {
            FSSpec datei{};
            if (DlAliaswaehlen(FourCC("prof"), G_folderptr->Iccalias, datei))
                ItemTextSetzen(d, kDoprofilname, Str255(datei.name));
        } else if (item == kDoskriptwahl && G_folderptr) {
            FSSpec datei{};
            DlAliaswaehlen(FourCC("APPL"), G_folderptr->Downloadscript, datei);
        } else if (item != 1 && item != 2 && item != kDoprofilname && item != kDoordnername && item != kDomuster &&
                   item != kDovorlage && item > 2) {
            // What remains is taken for a checkbox and toggled. The names and popups are kept out
            // above because they have no on/off state.
            Checkbox(d, item);
        }
    } while (item != 1 && item != 2);
    if (item == 1) {
        for (SInt16 i = kDoart0; i <= kDoart3; ++i)
            if (Controlstatusholen(d, i)) p.Digitalcameraphotodownloadkind = i - kDoart0;
        for (const auto& [schalteritem, wert] : schalter) *wert = Controlstatusholen(d, schalteritem) ? 1 : 0;
        G_prefstrptr->str[kPrefstrMuster] = DlPopuptext(d, kDomuster);
        // Without a pattern there is nothing to rename by. This has to follow the storing of the
        // checkboxes, which would otherwise switch the option on again; the template below works
        // the same way.
        if (G_prefstrptr->str[kPrefstrMuster].empty()) p.Digitalcameraapplyrename = 0;
        G_prefstrptr->str[kPrefstrVorlage] = DlPopuptext(d, kDovorlage);
        if (G_prefstrptr->str[kPrefstrVorlage].empty()) p.Digitalcameraapplyiptc = 0;
    }
    ModalLoeschen(d, position);
    return item;
}

// With `automatisch` the dialog is built but not shown and every row is selected. Otherwise the
// user chooses until OK or Cancel. `ziel` is the folder to create for kind 1; for the other kinds
// a destination is asked for.
void Downloadsomeimage(SInt32 index, const FSSpec& ziel, bool automatisch, const FSSpec* quelle) {
    if (!G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    Downloadlisterec z;
    SInt32& position = G_dialogposptr->pos[kDownloadposslot];
    DialogRef d = Modalzeichnennoshow(kDownloaddialog, position);
    if (!d) return;
    z.dialog = d;
    g_downloadliste = &z;
    SetPortDialogPort(d);
    // The rows are the camera module's: the image list of the camera, the
    // card or the folder, each row drawn with its thumbnail.
    Rect ansicht = Itemrechteck(d, kDlliste);
    // Leaves 15 dots on the right for the vertical scroll bar.
    ansicht.right = short(ansicht.right - 15);
    // No rows and one column; the rows follow once the number of images is known.
    const ListBounds grenzen{0, 0, 0, 1};
    ListDefSpec definition{};
    definition.defType = kListDefUserProcType;
    definition.u.userProc = CameraListDrawRow;
    // Drawing starts switched off, so filling the list does not redraw it row by row. The cells
    // are as wide as the view and 82 dots high, the least height CameraListDrawRow needs.
    CreateCustomList(&ansicht, &grenzen, Point{kDlzeilenhoehe, short(ansicht.right - ansicht.left)}, &definition,
                     GetDialogWindow(d), false, false, false, true, &z.liste);
    UserItemUPP liste = Useritemsetzen(d, kDlliste, Downloadlistezeichnen);
    UserItemUPP kopf = Useritemsetzen(d, kDlkopf, DlKopfzeichnen);
    EventHandlerUPP radupp = NewEventHandlerUPP(Downloadlisterad);
    EventHandlerRef rad = nullptr;
    Prvinstallscrolleventhandler(GetDialogWindow(d), radupp, &rad, &z, kEventMouseWheelMoved);
    // Thumbnails are decoded only for a list that is shown.
    SInt32 anzahl = 0;
    // The list holds the kinds of file the preferences download; settings
    // that choose none (the preference page never leaves them so) take all.
    const bool keine = p.Digitalcameradownloadjpg == 0 && p.Digitalcameradownloadavi == 0 &&
                       p.Digitalcameradownloadothers == 0;
    CameraBuildImageList(index, anzahl, quelle, p.Digitalcameratoolboxdownload != 0, automatisch,
                         keine || p.Digitalcameradownloadjpg != 0, keine || p.Digitalcameradownloadavi != 0,
                         keine || p.Digitalcameradownloadothers != 0);
    // A negative count, which would turn into a huge size, is treated as no images.
    const std::size_t zeilen = std::size_t(std::max<SInt32>(anzahl, 0));
    Integersetzen(d, kDlanzahl, SInt32(zeilen));
    if (z.liste) {
        // Capped at 32000 to stay within the range of a short, in which the list counts its rows.
        LAddRow(short(std::min<std::size_t>(zeilen, 32000)), 0, z.liste);
        // Each row stores its own number, which is the entry's index in the image list; the
        // selection below relies on the two being equal.
        for (short i = 0; i < (**z.liste).dataBounds.bottom; ++i) LSetCell(&i, sizeof i, Cell{i, 0}, z.liste);
        LSetDrawingMode(true, z.liste);
    }
    SInt16 item = 0;
    if (automatisch) {
        if (z.liste) DlAllewaehlen(z.liste);
        // Without rows there is nothing to download, so the automatic run goes the way of a
        // Cancel.
        item = zeilen == 0 || !z.liste ? 2 : 1;
    } else {
        ShowWindow(GetDialogWindow(d));
        do {
            Controlflagsetzen(d, 1, DlHatauswahl(z.liste));
            Modalwartenauftaste(d, item, DlFilter, true, true);
            if (item == kDloptionen) Downloadoptionen(ziel, true);
            // OK without a selection is turned into 0, which keeps the dialog open.
            if (item == 1 && !DlHatauswahl(z.liste)) item = 0;
        } while (item != 1 && item != 2);
    }
    // One mark per entry, including entries beyond the 32000 rows, whose marks stay false.
    std::vector<bool> auswahl(zeilen, false);
    std::size_t gewaehltzahl = 0;
    if (item == 1 && z.liste) {
        for (short i = 0; i < (**z.liste).dataBounds.bottom; ++i) {
            Cell c{i, 0};
            // With false LGetSelect tests just this cell and does not search on.
            if (!LGetSelect(false, &c, z.liste)) continue;
            ++gewaehltzahl;
            auswahl[std::size_t(i)] = true;
        }
    }
    // The selection has been copied, so the dialog can be taken down. The handler goes before its
    // UPP, the list before its window, and g_downloadliste is cleared before the dialog closes, so
    // a late redraw finds no list.
    if (rad) RemoveEventHandler(rad);
    DisposeEventHandlerUPP(radupp);
    if (z.liste) LDispose(z.liste);
    z.liste = nullptr;
    g_downloadliste = nullptr;
    ModalLoeschen(d, position);
    // Freed after the dialog is gone, since until then it could still call the drawing procedures.
    Useritemfreigeben(liste);
    Useritemfreigeben(kopf);
    // The image list lives until the download is over.
    struct Listefreigeben {
        // The destructor runs on every return from here on, including Cancel and the error exits
        // below.
        ~Listefreigeben() { CameraFreeImageList(); }
    } freigabe;
    if (item != 1 || gewaehltzahl == 0) return;

    // IPTC data for the copies: a template, then the dialog when asked.
    Exitiptchdl(G_iptchdl);
    // Remembers whether the template supplied data, which decides below what a refused IPTC dialog
    // means.
    bool vorlage = false;
    FSSpec vorlagenordner{};
    if (p.Digitalcameraapplyiptc != 0 && G_prefstrptr && Supportordnerda(kSupportUserDomain, vorlagenordner, kSupportIPTC, false)) {
        const std::string pfad = DlPfad(vorlagenordner) + "/" + G_prefstrptr->str[kPrefstrVorlage].str();
        std::ifstream ein(pfad, std::ios::binary);
        // A missing or unreadable template leaves the vector empty, and the download goes on
        // without it.
        const std::vector<UInt8> daten((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
        if (!daten.empty()) {
            Anpaauswerten(daten.data(), SInt32(daten.size()), G_iptchdl, 0, Str255(), false, true, 0);
            vorlage = G_iptchdl != nullptr;
        }
    }
    if (p.Digitalcameraaskiptc != 0) {
        SInt32 schritt = 0;
        bool geaendert = false;
        const bool ok = Iptcfileinfo(G_iptchdl, false, false, false, schritt, geaendert, false);
        // If the dialog returns false, the download still proceeds with the template's data;
        // without a template it ends here.
        if (!ok && !vorlage) {
            Exitiptchdl(G_iptchdl);
            return;
        }
    }
    // The destination.
    FSSpec ordner = ziel;
    // Kind 1 creates the proposed folder; for kinds 0, 2 and 3 the user picks an existing one and
    // `ziel` is left unused.
    if (p.Digitalcameraphotodownloadkind == 1) {
        SInt32 neu = 0;
        const OSErr status = FSpDirCreate(&ziel, 0, &neu);
        if (status != noErr) {
            Exitiptchdl(G_iptchdl);
            Systemalrtausfuehren(status, Str255(), 0);
            return;
        }
    } else {
        SInt16 volume = 0;
        SInt32 id = 0;
        Str255 name;
        std::string pfad;
        if (!Pfadholen(volume, id, name, nullptr, kDlordnerprompt) || pv::files::DirIDToPath(id, pfad) != noErr ||
            pv::files::PathToSpec(pfad, ordner) != noErr) {
            Exitiptchdl(G_iptchdl);
            return;
        }
    }
    // Cleared so that a parent id found here after the download belongs to this run and not to an
    // earlier one.
    G_lastpasfile = FSSpec{};
    G_filearr.clear();
    CameraSetWriteLog(p.Digitalcamerawritelog != 0);
    SInt32 ergebnis = 0;
    Kameradownloadfortschritt* fortschritt = Kameradownloadfortschrittoeffnen();
    {
        // The files go into the folder itself: its id is the parent of each
        // file written.
        FSSpec innen = ordner;
        const std::string pfad = DlPfad(ordner);
        OSErr status = pfad.empty() ? OSErr(dirNFErr) : pv::files::PathToDirID(pfad, innen.parID);
        if (status == noErr)
            ergebnis = CameraDownloadSelected(innen, index, auswahl, fortschritt,
                                              p.Digitalcameradeleteafterdownload != 0, status);
        // The error counts only when nothing was written. After a partial run the number of files
        // stands, and the steps for a successful download follow.
        if (ergebnis == 0 && status != noErr) ergebnis = status;
    }
    Kameradownloadfortschrittschliessen(fortschritt);
    Exitiptchdl(G_iptchdl);
    if (ergebnis > 0) {
        Processwithscript();
        // The browser shows the folder the last file went to, else the
        // destination: its own id and its name.
        Browserrec* browser = nullptr;
        // Its parent id stays 0 until a folder has been found; the browser opens only if it is
        // set.
        FSSpec zeigen{};
        std::string pfad;
        if (G_lastpasfile.parID != 0) {
            if (pv::files::DirIDToPath(G_lastpasfile.parID, pfad) == noErr) zeigen = G_lastpasfile;
        } else if (pv::files::SpecToPath(ordner, pfad) == noErr && pv::files::PathToDirID(pfad, zeigen.parID) == noErr) {
            zeigen.vRefNum = ordner.vRefNum;
        }
        if (zeigen.parID != 0 && !pfad.empty()) {
            // The parent id is the folder's own, so the name must be the folder's as well, in
            // place of the name of the last file.
            zeigen.name = Str63(fs::path(pfad).filename().string());
            pv::services::Neuerbrowser(browser, zeigen);
        }
    } else if (ergebnis < 0) {
        // Negative results are error codes; a result of 0 without an error ends without a message.
        Systemalrtausfuehren(OSErr(ergebnis), Str255(), 0);
    }
}
