// Copying, moving and aliasing dropped browser entries (see DroppedEntries.h).
#include "browser/DroppedEntries.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "bridges/PrvFiles.h"
#include "browser/BrowserCopy.h"
#include "records/BrowserRecords.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/FolderMirror.h"
#include "browser/FolderTree.h"
#include "browser/StoredPreviews.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/TempCopies.h"
#include "platform/files/Trash.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"

namespace {

constexpr SInt16 kFortschrittstext = 591;  // program string: the progress text
constexpr SInt16 kNummernordner = 953;     // program string: the numbering folder's name
constexpr SInt16 kOrdnerkollision = 92;    // message: a folder meets an item of its name
constexpr SInt16 kDateiaufordner = 93;     // message: a file meets a folder of its name

// The replacement question lives in a function-local static, so it exists from its first use on.
// While it is empty, Fragen puts the real dialog up; the reference lets ScopedFrage swap the
// content in place.
pv::dropcopy::detail::Frage& Frageersatz() {
    static pv::dropcopy::detail::Frage frage;
    return frage;
}

// The defaults describe a path with nothing at it. The device number serves only to tell whether a
// move can be done as a rename.
struct Eintragzustand {
    bool existiert = false, ordner = false;
    dev_t geraet = 0;
};
// lstat describes a symbolic link itself: a link to a folder counts as a file here, and a link
// whose target is gone still counts as existing. Any failure of the call, not just a missing item,
// reads as "nothing there".
Eintragzustand Zustand(const std::string& pfad) {
    struct stat st {};
    Eintragzustand z;
    if (lstat(pfad.c_str(), &st) != 0) return z;
    z.existiert = true;
    z.ordner = S_ISDIR(st.st_mode);
    z.geraet = st.st_dev;
    return z;
}

// "/a/b.jpg" gives "b.jpg". Without a slash rfind returns npos, npos + 1 wraps to 0, and the whole
// string comes back.
std::string Namensteil(const std::string& pfad) { return pfad.substr(pfad.rfind('/') + 1); }
// The root is turned into an empty prefix, so "/" and "x" give "/x" and not "//x". Dragcopy
// compares paths as strings, so their spelling matters.
std::string Verbinden(const std::string& ordner, const std::string& name) {
    return (ordner == "/" ? std::string() : ordner) + "/" + name;
}

// HFSUniStr255 holds at most 255 UTF-16 units; anything longer is cut there so that the copy stays
// inside the array.
HFSUniStr255 Uni(const std::u16string& s) {
    HFSUniStr255 u{};
    u.length = UInt16(s.size() > 255 ? 255 : s.size());
    std::copy(s.begin(), s.begin() + u.length, reinterpret_cast<char16_t*>(u.unicode));
    return u;
}

// The item's full name (its disk name when the catalog has none).
std::u16string Langname(const FSSpec& spec, const std::string& pfad) {
    HFSUniStr255 n{};
    SInt32 vorhanden = 0;
    if (PrvGetLongName(spec, n, vorhanden, nullptr) == noErr && vorhanden && n.length > 0)
        return std::u16string(pv::files::UniView(n));
    return pv::files::DiskNameToUnicode(Namensteil(pfad));
}

// The overwrite question for one item whose name is taken in the target;
// `mehr` when more items follow (skip and the for-all answers are offered).
pv::dropcopy::detail::Frageantwort Fragen(const FSSpec& quelle, const FSSpec& ziel, bool mehr) {
    // An installed replacement answers in full, and no dialog appears.
    if (Frageersatz()) return Frageersatz()(quelle, ziel);
    pv::dropcopy::detail::Frageantwort a;
    FSSpec z = ziel;
    HFSUniStr255 name{};
    SInt32 gueltig = 0;
    // Dragcopy acts on the answer: 0 carries the item out, 2 ends the whole drop, 3 deletes the
    // source instead of transferring it, and any other value leaves the item where it is.
    a.antwort = SInt16(Browserzielueberschreiben(quelle, z, name, gueltig, mehr, true, Str255(), true, false, mehr));
    std::string pfad;
    // A name from the dialog counts only with answer 0 and only if it differs from the item's
    // present name. Otherwise namegesetzt stays false and Dragcopy keeps the target path it has
    // already built.
    if (a.antwort == 0 && gueltig && pv::files::SpecToPath(quelle, pfad) == noErr) {
        const std::u16string gewaehlt(pv::files::UniView(name));
        if (gewaehlt != Langname(quelle, pfad)) {
            a.name = gewaehlt;
            a.namegesetzt = true;
        }
    }
    return a;
}

// True when the folder is the numbering folder: named like program string
// 953.
bool Nummernordner(SInt16 volume, SInt32 ordner) {
    Str63 ordnername;
    Str255 nummernordner;
    SInt32 eltern = 0;
    Stringholen(kNummernordner, nummernordner);
    return !nummernordner.empty() && Getparentdiridandcurname(volume, ordner, eltern, ordnername) == noErr &&
           Str255(ordnername) == nummernordner;
}

}  // namespace

namespace pv::dropcopy {

// Only the part after the last dot is exchanged, and `endung` comes without its dot: "a.b.jpg"
// with "xmp" gives "a.b.xmp", and "foto" gives "foto.xmp".
std::u16string Seitendateiname(const std::u16string& name, const std::u16string& endung) {
    const std::size_t punkt = name.rfind(u'.');
    if (punkt == std::u16string::npos) return name + u"." + endung;
    return name.substr(0, punkt + 1) + endung;
}

namespace detail {
// The previous question is moved out before the new one goes in, and the destructor puts it back.
// Nested scopes therefore unwind correctly as long as they end in reverse order.
ScopedFrage::ScopedFrage(Frage frage) : vorher_(std::move(Frageersatz())) { Frageersatz() = std::move(frage); }
ScopedFrage::~ScopedFrage() { Frageersatz() = std::move(vorher_); }
}  // namespace detail

}  // namespace pv::dropcopy

// On entry `ziel` matters only for its volume and parent folder; on success it is overwritten with
// the moved item's spec. `name` is used only when namegesetzt is true, otherwise the source's own
// long name is looked up.
bool Movefileonsamevolume(const FSSpec& quelle, FSSpec& ziel, const HFSUniStr255& name, bool namegesetzt) {
    // Asked before the move, while `ziel` still holds the folder the caller passed in.
    const bool nummerieren = Nummernordner(ziel.vRefNum, ziel.parID);
    HFSUniStr255 n = name;
    if (!namegesetzt) {
        SInt32 vorhanden = 0;
        if (PrvGetLongName(quelle, n, vorhanden, nullptr) != noErr || !vorhanden || n.length == 0) return false;
    }
    FSRef q{}, ordner{}, neu{};
    // Each step runs only if the one before it succeeded, so `fehler` carries the first failure
    // down to the single alert below.
    OSErr fehler = PrvSpecToRef(quelle.vRefNum, quelle.parID, quelle.name, &q);
    if (fehler == noErr) fehler = Prvmakefsrefforfolder(ziel.vRefNum, ziel.parID, &ordner);
    if (fehler == noErr) {
        fehler = PrvMoveRenameObject(&q, &ordner, n.length, n.unicode, kTextEncodingUnknown, &neu);
        if (fehler == dupFNErr) {
            // The question allowed replacing a file of that name; a folder
            // stays.
            FSRef alt{};
            // The move is tried first, and the file in the way is deleted only once the name
            // proves taken. If that item is a folder or can't be deleted, `fehler` stays dupFNErr
            // and is reported.
            if (PrvMakeChildFSRef(ordner, n, alt) == noErr && !PrvIsFolderRef(alt) && FSDeleteObject(&alt) == noErr)
                fehler = PrvMoveRenameObject(&q, &ordner, n.length, n.unicode, kTextEncodingUnknown, &neu);
        }
    }
    if (fehler == noErr) fehler = PrvRefToSpec(&neu, &ziel);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, Str255(quelle.name), 0);
        return false;
    }
    if (nummerieren && !Isfolder(ziel)) Addindex(ziel);
    return true;
}

// An alias file is a resource file with one 'alis' resource of ID 0 plus the alias flag. It takes
// over type and creator from the original file; folders have no such info, so fixed codes stand
// in. Dragcopy calls this only when the target name is free.
bool Aliasdateierzeugen(const FSSpec& datei, const FSSpec& aliasdatei) {
    const bool ordner = Isfolder(datei);
    FInfo info{};
    OSType typ = FourCC("fdrp"), creator = FourCC("MACS");
    if (!ordner) {
        if (FSpGetFInfo(&datei, &info) != noErr) return false;
        typ = info.fdType;
        creator = info.fdCreator;
    }
    FSpCreateResFile(&aliasdatei, creator, typ, 0);
    if (ResError() != noErr) return false;
    AliasHandle alias = nullptr;
    if ((ordner ? Newaliasfuerordner(datei, alias) : Newaliasfuerfile(datei, alias)) != noErr || !alias) {
        // The handle is tested separately because the condition above is also true when a call
        // fails but has still set it.
        if (alias) DisposeHandle(reinterpret_cast<Handle>(alias));
        return false;
    }
    const ResFileRefNum fork = FSpOpenResFile(&aliasdatei, fsRdWrPerm);
    if (fork <= 0 || ResError() != noErr) {
        DisposeHandle(reinterpret_cast<Handle>(alias));
        return false;
    }
    AddResource(reinterpret_cast<Handle>(alias), FourCC("alis"), 0, Str255("Pixvane Alias"));
    // The result is kept now because CloseResFile sets ResError anew.
    const bool hinzugefuegt = ResError() == noErr;
    if (!hinzugefuegt) DisposeHandle(reinterpret_cast<Handle>(alias));  // else the fork owns it
    // Closing writes the resource out and releases its handle, so `alias` must not be touched
    // after this. The flag is set only once the fork is closed.
    CloseResFile(fork);
    return hinzugefuegt && Setaliasflag(aliasdatei) == noErr;
}

// Each item passes the same stages: find the source, settle a name collision, transfer it, then
// update the browsers. `gestoppt` ends the whole drop, while an answer of 1 gives up just the
// current item; `erledigt` records that the item was dealt with, which decides whether a move
// takes its entry out of the browsers.
void Dragcopy(const std::vector<Abgelegtereintrag>& eintraege, SInt16 modus, SInt16 zielvolume, SInt32 zielordner,
              Browserrec* browser) {
    Resetallflags();
    const std::size_t n = eintraege.size();
    Str255 fortschrittstext;
    Stringholen(kFortschrittstext, fortschrittstext);
    std::string ordnerpfad;
    const bool ordnerda = pv::files::DirIDToPath(zielordner, ordnerpfad) == noErr && Zustand(ordnerpfad).ordner;
    FSSpec zielordnerspec{};
    zielordnerspec.vRefNum = zielvolume;
    zielordnerspec.parID = zielordner;
    // With no target folder the loop never starts, but the window updates at the end still run.
    bool gestoppt = !ordnerda;
    if (!ordnerda) Systemalrtausfuehren(dirNFErr, Str255(), 0);
    // The progress runs over the whole drop: every byte once read, once
    // written.
    UInt8 abgebrochen = 0;
    SInt64 bytes = 0, gesamt = 0;
    // The cast widens the sum before the resource size is added, so large forks don't overflow 32
    // bits. Data of 1000 and a resource fork of 200 bytes add 2400.
    for (const Abgelegtereintrag& e : eintraege) gesamt += 2 * (SInt64(e.Datengroesse) + e.Resourcegroesse);

    for (std::size_t i = 0; i < n && !gestoppt; ++i) {
        const Abgelegtereintrag& e = eintraege[i];
        FSSpec quelle{}, ziel{};
        std::string quellpfad;
        FSMakeFSSpec(e.Vrefnum, e.Parid, e.Name, &quelle);
        const Eintragzustand q = pv::files::SpecToPath(quelle, quellpfad) == noErr ? Zustand(quellpfad)
                                                                                  : Eintragzustand{};
        // A vanished source costs only this item; the drop goes on with the next one.
        if (!q.existiert) {
            Systemalrtausfuehren(fnfErr, Str255(e.Name), 0);
            continue;
        }
        const bool istordner = q.ordner;
        FSMakeFSSpec(zielvolume, zielordner, e.Name, &ziel);
        std::string zielpfad = Verbinden(ordnerpfad, Namensteil(quellpfad));
        pv::dropcopy::detail::Frageantwort antwort;
        antwort.antwort = 0;
        bool erledigt = false;
        const Eintragzustand z = Zustand(zielpfad);
        // An item dropped into its own folder meets itself, which is no collision, so equal paths
        // raise no question.
        if (z.existiert && zielpfad != quellpfad) {
            if (istordner || z.ordner) {
                // A folder is never replaced, nor replaces anything.
                ALRTOK(istordner ? kOrdnerkollision : kDateiaufordner,
                       Str255(istordner ? quelle.name : ziel.name), Str255(), 0);
                // The value 1 matches none of the branches below, so the item stays untouched and
                // the loop goes on.
                antwort.antwort = 1;
            } else {
                antwort = Fragen(quelle, ziel, i + 1 < n);
            }
        }
        if (antwort.antwort == 0 && antwort.namegesetzt) {
            std::string diskname;
            if (pv::files::UnicodeNameToDisk(antwort.name, diskname) != noErr) {
                Systemalrtausfuehren(bdNamErr, Str255(e.Name), 0);
                antwort.antwort = 1;
            } else {
                zielpfad = Verbinden(ordnerpfad, diskname);
                // The newly chosen name may be taken as well, so the target is looked up again
                // before anything is written.
                const Eintragzustand neu = Zustand(zielpfad);
                if (neu.ordner || (istordner && neu.existiert)) {
                    ALRTOK(kDateiaufordner, Str255(e.Name), Str255(), 0);
                    antwort.antwort = 1;
                }
            }
        }
        if (antwort.antwort == 2) {
            gestoppt = true;
        } else if (antwort.antwort == 3) {
            erledigt = PrvDeleteFile(quelle) == noErr;
        } else if (antwort.antwort == 0) {
            // A rename can't cross file systems, so the device numbers must agree as well as the
            // volume numbers. Otherwise a move is done by copying and then removing the source.
            const bool gleichesvolume = e.Vrefnum == zielvolume && q.geraet == Zustand(ordnerpfad).geraet;
            const std::u16string hauptname = antwort.namegesetzt ? antwort.name : Langname(quelle, quellpfad);
            if (modus == kDragcopyMove && gleichesvolume && istordner) {
                // A rename into the folder.
                erledigt = Movefileonsamevolume(quelle, ziel, Uni(hauptname), true);
            } else if (modus == kDragcopyMove && gleichesvolume) {
                // A rename over any file the question allowed to replace; the
                // side files follow.
                erledigt = Browserdokopieren(quelle, ziel, Uni(hauptname), 1, e.Creator, e.Dateityp, abgebrochen,
                                             bytes, gesamt, true, true, nullptr, true, true);
            } else {
                Prozentdialogrec* fortschritt = Infodialogzeichnen(2, fortschrittstext, Str255(), 0);
                Prozentbalkenzeichnen(fortschritt, false);
                bool gelungen = false;
                if (modus == kDragcopyAlias) {
                    // The file the question allowed to replace goes first;
                    // never the original itself.
                    FSSpec aliasdatei{};
                    // PathToSpec is expected to report fnfErr for a free name. If a file is there,
                    // the first call gives noErr, the file is deleted, and the second call gives
                    // fnfErr. A status still at noErr means the name is occupied, and no alias is
                    // made.
                    OSErr status = pv::files::PathToSpec(zielpfad, aliasdatei);
                    const Eintragzustand jetzt = Zustand(zielpfad);
                    if (status == noErr && jetzt.existiert && !jetzt.ordner && zielpfad != quellpfad &&
                        PrvDeleteFile(aliasdatei) == noErr)
                        status = pv::files::PathToSpec(zielpfad, aliasdatei);
                    gelungen = status == fnfErr && Aliasdateierzeugen(quelle, aliasdatei);
                    if (!gelungen) Systemalrtausfuehren(ioErr, Str255(e.Name), 0);
                } else if (istordner) {
                    gelungen = Prvcopyfolderwithcontent(quelle, zielordnerspec);
                    if (!gelungen) Systemalrtausfuehren(ioErr, Str255(e.Name), 0);
                    if (gelungen && modus == kDragcopyMove)
                        // The copy is complete: the original folder goes to
                        // the Trash with everything in it.
                        pv::files::MoveToTrash(quellpfad);
                } else {
                    // `bytes` and `gesamt` are shared by all items, so the bar continues from file
                    // to file instead of starting over.
                    gelungen = Browserdokopieren(quelle, ziel, Uni(hauptname), 1, e.Creator, e.Dateityp,
                                                 abgebrochen, bytes, gesamt, true, modus == kDragcopyMove,
                                                 fortschritt, true, true);
                    if (abgebrochen) gestoppt = true;
                }
                Infodialogloeschen(fortschritt);
                // A failed copy or alias ends the drop, whereas a failed rename in the branches
                // above lets the next item proceed.
                if (!gelungen) gestoppt = true;
                erledigt = gelungen;
            }
        }
        if (istordner) {
            // The second argument is true only when the folder has really left its old place.
            Browserinvalordner(quelle, modus == kDragcopyMove && erledigt);
            Browserinvalordner(zielordnerspec, false);
        }
        if (!gestoppt && erledigt && modus == kDragcopyMove) Browserdateientfernen(quelle, i + 1 == n, false);
    }
    if (browser) {
        if (modus != kDragcopyMove) {
            // Without a parameter record the selection is cleared, just as when the preference is
            // off.
            if (!G_origingParameterPtr || !G_origingParameterPtr->Browserkeepselectionafterdrop) {
                if (browser->Browserfenster) SetPortWindowPort(browser->Browserfenster);
                Browseralledeselektieren(browser, true);
            }
        } else {
            Invalfenster(browser->Browserfenster);
            Invalfenster(browser->Previewfenster);
        }
    }
    // Reached after an early stop too, since earlier items may already have changed folders on
    // show.
    Redrawflagged();
}
