/*
 * Shows the groups of a finished duplicate search pair by pair and deletes, links or passes over
 * files until the run leaves the last group. Duplikatsitzung holds the position, a group and a
 * pair in it, over the caller's list; Duplikatdialog turns item hits into calls of it and redraws
 * the counters and user items after each step. The drawing procs reach the same session through
 * the window's refCon. A deleted file is erased from the shared list, so indexes and pointers into
 * that list hold only until the next deletion.
 */
#include "browser/DuplicateDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/ExifDates.h"
#include "browser/FilePreviews.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileHelpers.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/files/Folders.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kErgebnisdialog = 478, kAutomatikdialog = 4027;
// Items of dialog 478.
constexpr SInt16 kErgGruppen = 3, kErgGruppe = 4, kErgVorschauA = 5, kErgVorschauB = 6, kErgInfoA = 7,
                 kErgInfoB = 8, kErgLoeschenA = 9, kErgLoeschenB = 10, kErgNaechstegruppe = 11, kErgEnde = 12,
                 kErgMitglieder = 14, kErgVorige = 15, kErgNaechste = 16, kErgGroesse = 17, kErgPapierkorb = 18,
                 kErgAutomatik = 19, kErgVerknuepfen = 20;
constexpr SInt16 kErgBibliothek = 984, kErgOrdnername = 1207;
constexpr SInt16 kAutomatikposition = 194;

// Lives on the stack of Duplikatdialog, which stores its address in the window's refCon; the
// address is good for just as long as that call runs its window.
struct Ergebnisfenster {
    pv::browser::duplicates::Duplikatsitzung* sitzung = nullptr;
};

Ergebnisfenster* ErgAus(DialogRef d) { return reinterpret_cast<Ergebnisfenster*>(GetWRefCon(GetDialogWindow(d))); }

// Items 5 and 7 belong to the left file, 6 and 8 to the right. The answer is nullptr once the
// session is past its last group or the group has no pair, because Links and Rechts use at(),
// which throws for a missing member. The pointer leads into the list and must not be kept across a
// deletion.
const Duplikateintrag* ErgDatei(DialogRef d, DialogItemIndex item) {
    Ergebnisfenster* f = ErgAus(d);
    if (!f || !f->sitzung || !f->sitzung->Aktiv() || f->sitzung->Mitglieder() < 2) return nullptr;
    const bool links = item == kErgVorschauA || item == kErgInfoA;
    return &f->sitzung->Liste()[links ? f->sitzung->Links() : f->sitzung->Rechts()];
}

void ErgVorschau(DialogRef d, DialogItemIndex item) {
    const Rect r = Itemrechteck(d, item);
    // Erased before the test for a file, so that an item without one ends up blank instead of
    // keeping the picture of the last pair.
    EraseRect(&r);
    const Duplikateintrag* e = ErgDatei(d, item);
    if (!e) return;
    FInfo fi{};
    FSpGetFInfo(&e->Dateispec, &fi);
    Handle bild = nullptr;
    // The former value is saved and put back, not simply set to true, so a caller that had
    // messages turned off still has them off afterwards.
    const bool vorher = G_showerrors;
    G_showerrors = false;
    Vorschauausgeben(Str255(e->Dateispec.name), e->Dateispec.vRefNum, e->Dateispec.parID, fi.fdType, 0, 0, r, false,
                     bild, false, false, nullptr, false, false);
    G_showerrors = vorher;
    // A plain search in the whole path, so a folder anywhere above the file counts too. The text
    // is centred over the preview: in an item from 20 to 220 a text 100 wide starts at (20 + 220 -
    // 100) / 2 = 70.
    if (e->Pfad.find("iPhoto") != std::string::npos) {
        Str255 text;
        Stringholen(kErgBibliothek, text);
        const RGBColor rot{0xFFFF, 0, 0}, schwarz{0, 0, 0};
        RGBForeColor(&rot);
        TextSize(12);
        MoveTo(SInt16((r.left + r.right - StringWidth(text)) / 2), SInt16((r.top + r.bottom) / 2 + 32));
        DrawString(text);
        RGBForeColor(&schwarz);
    }
}

void ErgInfo(DialogRef d, DialogItemIndex item) {
    const Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    const Duplikateintrag* e = ErgDatei(d, item);
    if (!e) return;
    SInt64 erstellt = 0, geaendert = 0;
    const bool vorher = G_showerrors;
    G_showerrors = false;
    Dogetfiledate(e->Dateispec, erstellt, geaendert);
    // The size is passed as a signed 32-bit number, so it is capped first: a file of 3,000,000,000
    // bytes is given as 2147483647 instead of turning negative.
    Browseruseriteminfoausgeben(r, e->Dateispec, SInt32(std::min<UInt64>(e->Groesse, 0x7fffffff)), UInt32(erstellt),
                                UInt32(geaendert), false,
                                G_origingParameterPtr && G_origingParameterPtr->Browserreadsizefromfile);
    G_showerrors = vorher;
}

void ErgAnzeigen(DialogRef d, const pv::browser::duplicates::Duplikatsitzung& s) {
    Integersetzen(d, kErgGruppen, s.Gruppen());
    Integersetzen(d, kErgGruppe, s.Gruppe());
    Integersetzen(d, kErgMitglieder, s.Mitglieder());
    // A pair starts at member k_ and takes the one after it, so the last possible start is
    // Mitglieder() - 2. With four members k_ runs 0, 1, 2; the button back is off at 0 and the
    // button forward at 2.
    Controlflagsetzen(d, kErgVorige, s.Uebersprungen() > 0);
    Controlflagsetzen(d, kErgNaechste, s.Uebersprungen() < s.Mitglieder() - 2);
    for (SInt16 i : {kErgVorschauA, kErgVorschauB, kErgInfoA, kErgInfoB}) Invalitem(d, i);
}

// The automatic-mode dialog: true when it was left with item 2 (start).
bool ErgAutomatikwahl() {
    Parameterrec* p = G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kAutomatikposition];
    DialogRef d = ModalZeichnen(kAutomatikdialog, position);
    if (!d) return false;
    // Radio items 5 to 8 stand for rules 0 to 3, so item 7 is rule 2. A stored value out of range
    // is clamped, and without a settings record rule 0 is marked.
    Radiobuttons(d, 5, 8, SInt16(5 + std::clamp<SInt32>(p ? p->Batchautomaticmode : 0, 0, 3)));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        if (item >= 5 && item <= 8) Radiobuttons(d, 5, 8, item);
    } while (item != 1 && item != 2);
    // Read before ModalLoeschen, since the choice is held by the dialog's own controls. Without a
    // settings record nothing is stored and Duplikatdialog uses rule 0.
    if (item == 2 && p)
        for (SInt16 i = 5; i <= 8; ++i)
            if (Controlstatusholen(d, i)) p->Batchautomaticmode = i - 5;
    ModalLoeschen(d, position);
    return item == 2;
}

}  // namespace

OSErr Duplikatloeschen(const FSSpec& datei) {
    OSErr status = noErr;
    if (G_origingParameterPtr && G_origingParameterPtr->Browsertrashinsteaddelete) {
        // The Trash or nothing: a file the Trash does not take is kept.
        status = ItemInDenPapierkorb(datei);
    } else {
        std::string pfad;
        status = pv::files::SpecToPath(datei, pfad);
        // Only a busy file is tried again: ten attempts with 167 ms between them, so about 1.5
        // seconds at worst before ioErr. Any other error ends the loop at once, and a path that
        // could not be built skips it.
        for (int versuch = 0; status == noErr && versuch < 10; ++versuch) {
            if (::unlink(pfad.c_str()) == 0) break;
            if (errno != EBUSY || versuch == 9) {
                status = errno == ENOENT ? fnfErr : errno == EACCES || errno == EPERM ? OSErr(afpAccessDenied) : OSErr(ioErr);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(167));
        }
    }
    if (status != noErr) {
        std::fprintf(stderr, "[PV] Trashing of file \"%s\" failed with error %d\n",
                     pv::text::MacRomanToUtf8(datei.name.view()).c_str(), int(status));
    }
    return status;
}

namespace pv::browser::duplicates {

// Every comparison is strict, so a tie answers false and the right file goes: rule 0 with sizes
// 500 and 500 keeps the left one. Any number other than 0, 1 or 2 acts as rule 3.
bool Regelloeschtlinks(SInt32 regel, UInt64 groesseA, UInt64 groesseB, SInt64 erstelltA, SInt64 erstelltB) {
    switch (regel) {
        case 0: return groesseA < groesseB;
        case 1: return groesseB < groesseA;
        case 2: return erstelltA < erstelltB;
        default: return erstelltB < erstelltA;
    }
}

// The list is held by reference and has to outlive the session. The check at the end puts a new
// session either on a group with a pair or past the last group.
Duplikatsitzung::Duplikatsitzung(Duplikatliste& liste, SInt32 gruppen, bool identisch)
    : liste_(liste), gruppen_(gruppen), identisch_(identisch) {
    Gruppepruefen();
}

// Counted afresh from the list on each call, so there is no member count to keep in step with
// deletions.
SInt32 Duplikatsitzung::Mitglieder() const { return SInt32(Gruppenmitglieder(liste_, gruppe_).size()); }

std::size_t Duplikatsitzung::Links() const { return Gruppenmitglieder(liste_, gruppe_).at(std::size_t(k_)); }
std::size_t Duplikatsitzung::Rechts() const { return Gruppenmitglieder(liste_, gruppe_).at(std::size_t(k_) + 1); }

// A group without a pair (a similar-image group left with one member, or a
// group whose files were deleted) is passed over.
void Duplikatsitzung::Gruppepruefen() {
    while (Aktiv() && Mitglieder() < 2) {
        ++gruppe_;
        k_ = 0;
    }
    // A deletion can leave k_ one too far: with three members and k_ = 1, two remain and k_
    // returns to 0. The upper bound cannot fall below 0 here, because the loop has just passed
    // every group with fewer than two members.
    if (Aktiv()) k_ = std::clamp<SInt32>(k_, 0, Mitglieder() - 2);
}

void Duplikatsitzung::Vorige() {
    if (k_ > 0) --k_;
}
void Duplikatsitzung::Naechste() {
    if (k_ < Mitglieder() - 2) ++k_;
}
void Duplikatsitzung::Naechstegruppe() {
    ++gruppe_;
    k_ = 0;
    Gruppepruefen();
}

// The disk comes first and the list follows only on success, so a file that could not be deleted
// stays in its group and on show.
OSErr Duplikatsitzung::Loeschen(bool links) {
    const std::size_t i = links ? Links() : Rechts();
    const SInt32 vorher = Mitglieder();
    const OSErr status = Duplikatloeschen(liste_[i].Dateispec);
    if (status != noErr) return status;
    geloescht_ = true;
    // Needs the entry's Dateispec, so it has to run before the erase, which moves the later
    // entries down over this place.
    Browserdateientfernen(liste_[i].Dateispec, false, false);
    liste_.erase(liste_.begin() + std::ptrdiff_t(i));
    // A pair that has lost one file is finished, so the run goes on to the next group. A larger
    // group stays current and only k_ is brought back into range.
    if (vorher <= 2) Naechstegruppe();
    else Gruppepruefen();
    return noErr;
}

bool Duplikatsitzung::Automatisch(SInt32 regel, OSErr& status) {
    status = noErr;
    if (!Aktiv() || Mitglieder() < 2) return false;
    // Both references end with the erase inside Loeschen; what the rule needs from them is read
    // before that call.
    const Duplikateintrag& a = liste_[Links()];
    const Duplikateintrag& b = liste_[Rechts()];
    // Only a file identical byte for byte to the one kept is deleted; the
    // identical-contents search compared them, a similar pair is compared
    // now and is otherwise the user's.
    if (!identisch_ && !Gleicherinhalt(a.Pfad, b.Pfad)) return false;
    SInt64 erstelltA = 0, erstelltB = 0, geaendert = 0;
    Dogetfiledate(a.Dateispec, erstelltA, geaendert);
    Dogetfiledate(b.Dateispec, erstelltB, geaendert);
    status = Loeschen(Regelloeschtlinks(regel, a.Groesse, b.Groesse, erstelltA, erstelltB));
    return status == noErr;
}

OSErr Duplikatsitzung::Verknuepfen(const std::string& ordner) {
    if (!Aktiv() || Mitglieder() < 2) return paramErr;
    // Counted up before linking, so a new try after a failure uses a fresh number. The third call
    // makes "00003 A" and "00003 B".
    ++zaehler_;
    char nummer[16];
    std::snprintf(nummer, sizeof nummer, "%05d", int(zaehler_));
    for (const auto& [index, endung] : {std::pair{Links(), " A"}, std::pair{Rechts(), " B"}}) {
        const std::string ziel = ordner + "/" + nummer + endung;
        // When the second link fails, the first one stays in the folder and the session remains on
        // this pair.
        if (::symlink(liste_[index].Pfad.c_str(), ziel.c_str()) != 0) return errno == EEXIST ? dupFNErr : ioErr;
    }
    // Linking takes no file off the list; it finishes the whole group, including members beyond
    // the pair shown.
    Naechstegruppe();
    return noErr;
}

std::string Verknuepfungsordner(const std::string& desktop, const std::string& name) {
    for (SInt32 n = 0; n < 1000; ++n) {
        const std::string pfad = desktop + "/" + name + (n ? " " + std::to_string(n) : std::string());
        // Creating the folder is itself the test for a free name, so nothing can take the name
        // between a check and the creation. The tries run from the bare name through " 1" up to "
        // 999".
        if (::mkdir(pfad.c_str(), 0755) == 0) return pfad;
        if (errno != EEXIST) return std::string();  // no other name would do better
    }
    return std::string();
}

}  // namespace pv::browser::duplicates

void Duplikatdialog(Browserrec*, SInt32 gruppen, Duplikatliste& liste, bool identisch) {
    pv::browser::duplicates::Duplikatsitzung sitzung(liste, gruppen, identisch);
    if (!sitzung.Aktiv()) return;
    static SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kErgebnisdialog, position);
    if (!d) return;
    Ergebnisfenster fenster{&sitzung};
    // Has to be set before the window is shown, since the drawing procs find their files through
    // it.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&fenster));
    UserItemUPP procs[] = {Useritemsetzen(d, kErgVorschauA, ErgVorschau), Useritemsetzen(d, kErgVorschauB, ErgVorschau),
                           Useritemsetzen(d, kErgInfoA, ErgInfo), Useritemsetzen(d, kErgInfoB, ErgInfo)};
    Parameterrec* p = G_origingParameterPtr;
    Controlstatussetzen(d, kErgGroesse, p && p->Browserreadsizefromfile);
    Controlstatussetzen(d, kErgPapierkorb, p && p->Browsertrashinsteaddelete);
    // Rules never decide between images that only look alike.
    Controlflagsetzen(d, kErgAutomatik, identisch);
    ErgAnzeigen(d, sitzung);
    ShowWindow(GetDialogWindow(d));
    bool automatik = false;
    std::string ordner;
    while (sitzung.Aktiv()) {
        SInt16 item = 0;
        // Each turn settles one pair without waiting for an event, so the dialog is drawn here to
        // show the counters and previews just invalidated. The mode ends when the last group is
        // passed or a pair is refused.
        if (automatik) {
            DrawDialog(d);
            OSErr status = noErr;
            if (sitzung.Automatisch(p ? p->Batchautomaticmode : 0, status)) {
                ErgAnzeigen(d, sitzung);
                continue;
            }
            automatik = false;  // the pair is the user's
            if (status != noErr)
                Systemalrtausfuehren(status, Str255(liste[sitzung.Links()].Dateispec.name), 0);
            ErgAnzeigen(d, sitzung);
        }
        Modalwartenauftastenormal(d, item);
        // With answers given at once, whatever item came back is replaced by the end item, so the
        // dialog closes without deleting or linking anything.
        if (pv::ui::ModalAnswersAtOnce() && item != kErgEnde) item = kErgEnde;
        switch (item) {
            case kErgLoeschenA:
            case kErgLoeschenB: {
                // Copied, because a successful deletion erases the entry this would otherwise
                // refer to.
                const FSSpec datei = liste[item == kErgLoeschenA ? sitzung.Links() : sitzung.Rechts()].Dateispec;
                const OSErr status = sitzung.Loeschen(item == kErgLoeschenA);
                if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
                break;
            }
            case kErgNaechstegruppe: sitzung.Naechstegruppe(); break;
            case kErgVorige: sitzung.Vorige(); break;
            case kErgNaechste: sitzung.Naechste(); break;
            case kErgGroesse:
                Checkbox(d, kErgGroesse);
                if (p) p->Browserreadsizefromfile = Controlstatusintholen(d, kErgGroesse);
                break;
            case kErgPapierkorb:
                Checkbox(d, kErgPapierkorb);
                // Stored at the click and not at the end, because Duplikatloeschen reads the
                // setting anew for each file; the next deletion already follows it.
                if (p) p->Browsertrashinsteaddelete = Controlstatusintholen(d, kErgPapierkorb);
                break;
            case kErgAutomatik: automatik = identisch && ErgAutomatikwahl(); break;
            case kErgVerknuepfen: {
                std::string desktop;
                Str255 name;
                Stringholen(kErgOrdnername, name);
                // The folder is made at the first link and its path kept, so later pairs of the
                // same run join it and continue its numbers. A path still empty after this is
                // reported as dirNFErr.
                if (ordner.empty() && pv::files::FindFolderPath(kDesktopFolderType, true, desktop) == noErr)
                    ordner = pv::browser::duplicates::Verknuepfungsordner(desktop, pv::text::MacRomanToUtf8(name.view()));
                const OSErr status = ordner.empty() ? OSErr(dirNFErr) : sitzung.Verknuepfen(ordner);
                if (status != noErr) Systemalrtausfuehren(status, name, 0);
                break;
            }
            default: break;
        }
        if (item == kErgEnde) break;
        if (sitzung.Aktiv()) ErgAnzeigen(d, sitzung);
    }
    for (UserItemUPP& u : procs) Useritemfreigeben(u);
    ModalLoeschen(d, position);
    if (sitzung.Etwasgeloescht()) Refreshallbrowsers();
}
