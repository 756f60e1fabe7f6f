// The companion checks and the first-run companion dialogs. The companions
// here are the desktop's files of foundation/DesktopFiles.h: the file
// managers' actions ("install cmi", "install cmi as submenu") and the desktop
// entry ("install services"). The workflow actions and the colour-picker
// bundle have nothing to install on this system: their flags are kept (the
// colour dialog reads "install zpwebcolorpicker" to offer its Web page).
#include "foundation/CompanionChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "foundation/DesktopFiles.h"
#include "foundation/DialogItems.h"
#include "foundation/FileMappings.h"
#include "foundation/ModalDialogs.h"
#include "platform/appleevents/Processes.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "prefs/PageDrawing.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kCompanionDialog = 4040;
constexpr SInt16 kFirstSettingsDialog = 4041;
// The one remembered position of both dialogs.
constexpr SInt16 kCompanionPosSlot = 222;
// How often the Actions folder is looked at for the Batch items.
constexpr UInt32 kBatchLookTicks = 120;
// The explanations of dialog 4040's user items 3, 6, 8, 10 and 13.
constexpr SInt16 kCompanionTexts[] = {31720, 31721, 31722, 31723, 31724};
constexpr SInt16 kTextItems[] = {3, 6, 8, 10, 13};

Parameterrec* P() { return G_origingParameterPtr; }

bool Executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ActionsFolder() {
    FSSpec spec;
    std::string path;
    if (!Supportordnerda(kSupportUserDomain, spec, kSupportActions, false)) return {};
    if (pv::files::SpecToPath(spec, path) != noErr) return {};
    return path;
}

void TextItem(DialogRef dialog, DialogItemIndex item) {
    for (std::size_t i = 0; i < std::size(kTextItems); ++i) {
        if (kTextItems[i] != item) continue;
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &h, &box);
        Genevatextboxausgeben(box, kCompanionTexts[i]);
    }
}

// No one could answer the dialog (no display waits for input), or the
// program was started to serve an event: it waits for the next start.
// Whether the desktop's database of the user's entries names our entry.
bool ListedInDesktopDatabase() {
    std::ifstream in(pv::desktop::DataHome() + "/applications/mimeinfo.cache", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("=pixvane.desktop;") != std::string::npos || text.find(";pixvane.desktop;") != std::string::npos;
}

bool NobodyToAsk() { return pv::ae::LaunchedForEvent() || pv::ui::ModalAnswersAtOnce(); }

}  // namespace

// Nothing is written into the user's folders before the first-run dialog
// was answered (a run that could not ask, a test's run, installs nothing);
// the preferences' reinstall always writes.
static bool Companionsasked(const Parameterrec& p) { return p.Installasked != 0; }

void Checkcmi(SInt32 flag) {
    Parameterrec* p = P();
    if (!p || p->Installcmi == 0 || (flag == 0 && !Companionsasked(*p))) return;
    const pv::desktop::Programs programs = pv::desktop::InstalledPrograms();
    // Without the sender beside the program there is nothing to point at.
    if (!Executable(programs.sender)) return;
    bool actionsRead = false;
    const std::vector<std::string> actions = pv::desktop::ActionFiles(ActionsFolder(), &actionsRead);
    const std::vector<pv::desktop::File> files =
        pv::desktop::FileManagerFiles(programs, p->Installcmiassubmenu != 0, actions, actionsRead);
    pv::desktop::WriteFiles(files, flag != 0);
    pv::desktop::RemoveStaleScripts(files);
}

void Checkbatchitems() {
    static UInt32 lastLook = 0;
    static bool looked = false;
    static struct timespec lastChange {};
    Parameterrec* p = P();
    if (!p || p->Installcmi == 0 || p->Cmiasked == 0 || !Companionsasked(*p)) return;
    const UInt32 now = TickCount();
    if (looked && now - lastLook < kBatchLookTicks) return;
    lastLook = now;
    struct stat st {};
    const std::string folder = ActionsFolder();
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) st = {};
    const bool changed = !looked || st.st_mtim.tv_sec != lastChange.tv_sec || st.st_mtim.tv_nsec != lastChange.tv_nsec;
    looked = true;
    lastChange = st.st_mtim;
    if (changed) Checkcmi(0);
}

void Checkautomator() {}

void Checkcolorpickers() {}

void Checkservices() {
    Parameterrec* p = P();
    if (!p || p->Installservices == 0 || !Companionsasked(*p)) return;
    const pv::desktop::Programs programs = pv::desktop::InstalledPrograms();
    if (!Executable(programs.sender)) return;
    // Installed once; the file-mapping button writes it again.
    struct stat st {};
    const std::string path = pv::desktop::DesktopEntryPath();
    if (::lstat(path.c_str(), &st) != 0) {
        if (!pv::desktop::WriteFiles(
                {pv::desktop::File{path,
                                   pv::desktop::DesktopEntry(
                                       programs, pv::mappings::MimeTypes(pv::mappings::ApplicationMappings())),
                                   0644}},
                false))
            return;
    } else if (ListedInDesktopDatabase()) {
        return;
    }
    // The file managers offer the entry for its types once the desktop's
    // database of the user's entries lists it.
    pv::desktop::UpdateDesktopDatabase();
}

void Additionsdialog() {
    Parameterrec* p = P();
    if (!p || p->Installasked != 0 || !G_dialogposptr || NobodyToAsk()) return;
    SInt32& position = G_dialogposptr->pos[kCompanionPosSlot];
    DialogRef dialog = ModalZeichnen(kCompanionDialog, position);
    if (!dialog) return;
    HideDialogItem(dialog, 9);
    HideDialogItem(dialog, 10);
    // Nothing to install for the workflow actions here.
    HideDialogItem(dialog, 5);
    HideDialogItem(dialog, 6);
    struct Box {
        SInt16 item;
        SInt32 Parameterrec::*field;
    };
    const Box boxes[] = {{2, &Parameterrec::Installcmi},
                         {4, &Parameterrec::Installcmiassubmenu},
                         {5, &Parameterrec::Installautomator},
                         {7, &Parameterrec::Installzpwebcolorpicker},
                         {12, &Parameterrec::Installservices}};
    for (const Box& b : boxes) Controlstatussetzen(dialog, b.item, p->*(b.field) != 0);
    UserItemUPP draw = NewUserItemUPP(TextItem);
    for (SInt16 item : kTextItems) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &h, &box);
        SetDialogItem(dialog, item, type, reinterpret_cast<Handle>(draw), &box);
    }
    SInt16 item = 0;
    do {
        Controlflagsetzen(dialog, 4, Controlstatusholen(dialog, 2));
        Modalwartenauftastenormal(dialog, item);
        if (item == 2 || item == 4 || item == 5 || item == 7 || item == 12) Checkbox(dialog, item);
    } while (item != 1 && item != 11);
    if (item == 1)
        for (const Box& b : boxes) p->*(b.field) = Controlstatusholen(dialog, b.item) ? 1 : 0;
    ModalLoeschen(dialog, position);
    DisposeUserItemUPP(draw);
    if (item != 1) return;

    dialog = ModalZeichnen(kFirstSettingsDialog, position);
    if (!dialog) return;
    const SInt32 farbe = p->Browserusecustomcolor != 0 ? 1 : 0;
    const SInt32 schirm = p->Browserdoublescreenkind >= 0 && p->Browserdoublescreenkind <= 2 ? p->Browserdoublescreenkind : 0;
    Radiobuttons(dialog, 3, 4, SInt16(3 + farbe));
    Radiobuttons(dialog, 9, 11, SInt16(9 + schirm));
    Controlstatussetzen(dialog, 14, p->Updatecheckweekly != 0);
    Controlstatussetzen(dialog, 13, p->Openchangefiletype != 0);
    Controlstatussetzen(dialog, 12, p->Displayshowfirststeps != 0);
    do {
        Modalwartenauftastenormal(dialog, item);
        if (item == 3 || item == 4) Radiobuttons(dialog, 3, 4, item);
        else if (item >= 9 && item <= 11) Radiobuttons(dialog, 9, 11, item);
        else if (item >= 12 && item <= 14) Checkbox(dialog, item);
    } while (item != 1);
    p->Browserusecustomcolor = Controlstatusholen(dialog, 4) ? 1 : 0;
    for (SInt16 i = 9; i <= 11; ++i)
        if (Controlstatusholen(dialog, i)) p->Browserdoublescreenkind = i - 9;
    p->Updatecheckweekly = Controlstatusholen(dialog, 14) ? 1 : 0;
    p->Openchangefiletype = Controlstatusholen(dialog, 13) ? 1 : 0;
    p->Displayshowfirststeps = Controlstatusholen(dialog, 12) ? 1 : 0;
    ModalLoeschen(dialog, position);
    p->Installasked = 1;
}
