// Copying and moving browser files with the overwrite question (see
// BrowserCopy.h).
#include "browser/BrowserCopy.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "browser/DroppedEntries.h"
#include "browser/ExifDates.h"
#include "browser/ExportSupport.h"
#include "browser/FilePreviews.h"
#include "browser/FolderTree.h"
#include "browser/StoredPreviews.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/NameCheck.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kUeberschreibendialog = 416;
constexpr SInt16 kOrdnerkollision = 92;     // message: a folder meets an item of its name
constexpr SInt16 kDateiaufordner = 93;      // message: a file meets a folder of its name
constexpr SInt16 kNummernordnername = 953;  // program string: the numbering folder's name
constexpr SInt16 kErsetzentitel = 656;      // button 1 while the typed name is taken
constexpr SInt16 kKopierentitel = 657;      // button 1 while it is free
constexpr SInt16 kNamewarnung = 1268;       // the red warning under the name field
// The step of a copy in bytes. Cancelling is looked at between steps, so a larger value also lets
// a cancelled copy run on longer.
constexpr SInt32 kPuffergroesse = 102400;

// Items of dialog 416.
enum : SInt16 {
    kItemersetzen = 1,
    kItemueberspringen = 2,
    kItemabbrechen = 3,
    kItemquellvorschau = 4,
    kItemzielvorschau = 5,
    kItemquellinfo = 6,
    kItemzielinfo = 7,
    kItemname = 11,
    kItemquelleloeschen = 13,
    kItemumbenennen = 14,
    kItemalleersetzen = 15,
    kItemalleueberspringen = 16,
    kItempixelgroesse = 17,
    kItemwarnung = 18,
};

// The answers given for all files. They outlive the dialog and hold for both forms of
// Browserzielueberschreiben until Resetallflags clears them; replacing is tested first, so it wins
// if both are set.
bool g_allesersetzen = false;
bool g_allesueberspringen = false;

// Stands in with default values while no settings are loaded. The result is for reading; code that
// changes a setting has to test the global pointer itself, as the dialog's checkbox does.
const Parameterrec& CopyPrefs() {
    static const Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

// The root is dropped before joining: "/" and "a" give "/a", not "//a".
std::string Verbinden(const std::string& ordner, const std::string& name) {
    return (ordner == "/" ? std::string() : ordner) + "/" + name;
}
// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
std::string Dateiname(const std::string& pfad) { return pfad.substr(pfad.rfind('/') + 1); }
// "/x/a.jpg" gives "/x"; "/a.jpg" has its slash at 0 and gives "/" instead of an empty path.
std::string Ordnerteil(const std::string& pfad) {
    const std::size_t s = pfad.rfind('/');
    return s == 0 ? "/" : pfad.substr(0, s);
}

// What lies at a path. For a link, the kind, device, inode and size are those of the item it leads
// to. Device and inode together tell whether two paths mean the same file.
struct Knoten {
    bool da = false, ordner = false, link = false;
    dev_t geraet = 0;
    ino_t inode = 0;
    off_t groesse = 0;
};
Knoten Knotenholen(const std::string& pfad) {
    struct stat st {};
    Knoten k;
    // lstat comes first so that a link leading nowhere still counts as present: its name is taken
    // although stat finds nothing behind it. Such a link keeps zeros in the other fields.
    if (lstat(pfad.c_str(), &st) != 0) return k;
    k.da = true;
    k.link = S_ISLNK(st.st_mode);
    if (k.link && stat(pfad.c_str(), &st) != 0) return k;
    k.ordner = S_ISDIR(st.st_mode);
    k.geraet = st.st_dev;
    k.inode = st.st_ino;
    k.groesse = st.st_size;
    return k;
}

HFSUniStr255 Uni(const std::u16string& s) {
    HFSUniStr255 u{};
    // A name beyond the 255 units of the record is cut, not refused.
    u.length = UInt16(std::min<std::size_t>(s.size(), 255));
    std::copy(s.begin(), s.begin() + u.length, reinterpret_cast<char16_t*>(u.unicode));
    return u;
}
std::u16string Text(const HFSUniStr255& u) { return std::u16string(pv::files::UniView(u)); }

// The item's full name as it is on disk.
std::u16string Vollername(const std::string& pfad) { return pv::files::DiskNameToUnicode(Dateiname(pfad)); }

std::string Utf8(const std::u16string& s) {
    std::string out;
    // A partly converted name must not get out, so a failure gives an empty text.
    if (pv::files::UnicodeNameToDisk(s, out) != noErr) out.clear();
    return out;
}

// The disk name of a Unicode name, or empty when it is no usable file name.
std::string Plattenname(const std::u16string& name) {
    HFSUniStr255 u{};
    std::string platte;
    // The way through the typed form and back makes a name from a dialog, a record or a disk come
    // out in one spelling before it is compared with names on disk.
    if (pv::files::TypedNameToUnicode(pv::files::UnicodeNameAsTyped(Uni(name)), u) != noErr) return {};
    if (pv::files::UnicodeNameToDisk(Text(u), platte) != noErr) return {};
    return platte;
}

// Renames an item and its sidecar; the target of that name (a file) is
// replaced. The errno of the failure, else 0.
int Umbenennen(const std::string& von, const std::string& nach) {
    // The data file goes first and decides the result; what happens to the sidecar afterwards is
    // not reported.
    if (std::rename(von.c_str(), nach.c_str()) != 0) return errno;
    const std::string sv = pv::files::SidecarPath(von), sn = pv::files::SidecarPath(nach);
    // When the source has no sidecar, one left by the replaced file is deleted. Otherwise the new
    // file would take over the old one's label, comment and resource fork.
    if (Knotenholen(sv).da)
        std::rename(sv.c_str(), sn.c_str());
    else if (Knotenholen(sn).da)
        unlink(sn.c_str());
    return 0;
}

// The lock of a file (its sidecar's flag).
bool Gesperrt(const std::string& pfad) {
    pv::files::SidecarData d;
    // Bit 0 of the file information is the lock. A file without a readable sidecar counts as not
    // locked.
    return pv::files::ReadSidecar(pfad, d) == noErr && d.hasMacFileInfo && (d.macFileInfo & 1u);
}

void Entfernen(const std::string& pfad) {
    unlink(pfad.c_str());
    unlink(pv::files::SidecarPath(pfad).c_str());
}

// A name for a copy in progress, hidden in the target folder.
std::string Zwischenname(const std::string& ordner) {
    // The counter runs on through the whole session and the process id keeps two running programs
    // apart, as in ".pv-copy-512-1". Lying in the target folder, the copy can take its final name
    // by a plain rename within one file system, and the leading dot keeps Addindex from counting
    // it.
    static unsigned zaehler = 0;
    for (;;) {
        const std::string p =
            Verbinden(ordner, ".pv-copy-" + std::to_string(getpid()) + "-" + std::to_string(++zaehler));
        if (!Knotenholen(p).da) return p;
    }
}

bool Nummernordner(const std::string& ordnerpfad) {
    Str255 name;
    Stringholen(kNummernordnername, name);
    std::string platte;
    // The last part of the path is compared, so a folder of this name counts wherever it lies. An
    // empty program string matches no folder.
    return !name.empty() && pv::files::MacNameToDisk(name.view(), platte) == noErr &&
           Dateiname(ordnerpfad) == platte;
}

// ---- The overwrite dialog

struct Ueberschreibeninfo {
    FSSpec quelle{}, ziel{};
    SInt16 zielvolume = 0;
    SInt32 zielordner = 0;
    std::string zielordnerpfad;
    std::u16string gezeigterzielname;
    bool warnunggezeigt = true;  // as the first drawing shows it
    // The pictures of source and shown target for files without a stored
    // preview, loaded once (index 0 the source, 1 the target).
    Bildrec* bilder[2] = {nullptr, nullptr};
    bool geladen[2] = {false, false};
    // Called when another file becomes the target shown: clearing the flag lets the next drawing
    // load the picture of that file.
    void Zielbildvergessen() {
        pv::browserexport::Bildfreigeben(bilder[1]);
        geladen[1] = false;
    }
    ~Ueberschreibeninfo() {
        for (Bildrec*& b : bilder) pv::browserexport::Bildfreigeben(b);
    }
};

Ueberschreibeninfo* Infoaus(DialogRef d) { return reinterpret_cast<Ueberschreibeninfo*>(GetWRefCon(GetDialogWindow(d))); }

void Vorschauzeichnen(DialogRef d, DialogItemIndex item) {
    Ueberschreibeninfo* info = Infoaus(d);
    if (!info) return;
    const FSSpec& datei = item == kItemquellvorschau ? info->quelle : info->ziel;
    const Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    FInfo fi{};
    FSpGetFInfo(&datei, &fi);
    SInt32 daten = 0, resource = 0;
    Getfilesizes(datei, daten, resource);
    Handle bild = nullptr;
    const bool vorher = G_showerrors;
    // A missing preview is normal here and must not raise an alert in the middle of drawing. The
    // old value comes back after the picture has been loaded too.
    G_showerrors = false;
    const bool gezeigt = Vorschauausgeben(Str255(datei.name), datei.vRefNum, datei.parID, fi.fdType, daten, resource,
                                          r, false, bild, false, false, nullptr, false, false);
    // A file without a stored preview (most files here) shows its picture,
    // so that the user sees which file is which.
    const int k = item == kItemquellvorschau ? 0 : 1;
    if (!gezeigt && !info->geladen[k]) {
        // Set before the attempt, so that a file that cannot be loaded is tried once and not again
        // at each redraw.
        info->geladen[k] = true;
        std::string pfad;
        if (pv::files::SpecToPath(datei, pfad) == noErr) info->bilder[k] = pv::browserexport::Leiseladen(pfad);
    }
    G_showerrors = vorher;
    Bildrec* b = gezeigt ? nullptr : info->bilder[k];
    if (!b || !b->Bildgworld) return;
    // Rect holds 16-bit coordinates. A picture 40000 pixels wide is therefore shown by its first
    // 32767 columns.
    Rect quelle{0, 0, SInt16(std::min<SInt32>(b->Bildhoehe, 32767)), SInt16(std::min<SInt32>(b->Bildbreite, 32767))};
    Rect ziel = quelle;
    AinBZentrierenMitScale(ziel, r);
    GrafPtr port = nullptr;
    GetPort(&port);
    // CopyBits tints the picture with the port's colours, so black on white has to be set for a
    // true copy.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(b->Bildgworld), GetPortBitMapForCopyBits(port), &quelle, &ziel, ditherCopy,
             nullptr);
}

void Dateiinfozeichnen(DialogRef d, DialogItemIndex item) {
    Ueberschreibeninfo* info = Infoaus(d);
    if (!info) return;
    const FSSpec& datei = item == kItemquellinfo ? info->quelle : info->ziel;
    const Rect r = Itemrechteck(d, item);
    EraseRect(&r);
    std::string pfad;
    struct stat st {};
    if (pv::files::SpecToPath(datei, pfad) != noErr || stat(pfad.c_str(), &st) != 0) return;
    SInt64 erstellt = 0, geaendert = 0;
    Dogetfiledate(datei, erstellt, geaendert);
    // The size field takes 32 bits, so a file of 2 GB or more is given as 2147483647 bytes.
    Browseruseriteminfoausgeben(r, datei, SInt32(std::min<off_t>(st.st_size, 0x7fffffff)), UInt32(erstellt),
                                UInt32(geaendert), false, CopyPrefs().Browsershowpixelsizeuponoverwrite != 0);
}

std::u16string Getippt(DialogRef d) { return pv::browsercopy::Getipptername(d, kItemname); }

void Warnungzeichnen(DialogRef d, DialogItemIndex) {
    Ueberschreibeninfo* info = Infoaus(d);
    if (!info) return;
    const Rect r = Itemrechteck(d, kItemwarnung);
    EraseRect(&r);
    // The name is looked up again at each drawing, since the text may have changed since the area
    // was marked for redrawing. A free name leaves the area erased.
    const pv::browsercopy::detail::Namensstatus s =
        pv::browsercopy::detail::Namepruefen(info->zielvolume, info->zielordner, Getippt(d));
    if (!s.vergeben) return;
    Str255 text;
    Stringholen(kNamewarnung, text);
    Genevasetzen();
    TextSize(9);
    const RGBColor rot{0xFFFF, 0, 0}, schwarz{0, 0, 0};
    RGBForeColor(&rot);
    MoveTo(r.left, SInt16(r.top + 12));
    DrawString(text);
    // Puts back fixed values, black and the system font at 12 points, not those found on entry.
    RGBForeColor(&schwarz);
    TextFont(0);
    TextSize(12);
}

// The buttons for the typed name: 1 (its title telling replace or copy) and
// 14; a typed name of another existing file becomes the target shown.
pv::browsercopy::detail::Namensstatus Zielueberschreibenfilter(DialogRef d, Ueberschreibeninfo& info) {
    const std::u16string name = Getippt(d);
    const pv::browsercopy::detail::Namensstatus s =
        pv::browsercopy::detail::Namepruefen(info.zielvolume, info.zielordner, name);
    // A name that differs from the one shown gets its preview and details once; comparing with
    // gezeigterzielname keeps the areas from flickering on each pass. A free name leaves the last
    // existing file on show.
    if (s.vergeben && !s.ordner && name != info.gezeigterzielname) {
        const std::string platte = Plattenname(name);
        FSSpec neu{};
        if (!platte.empty() && pv::files::PathToSpec(Verbinden(info.zielordnerpfad, platte), neu) == noErr) {
            info.ziel = neu;
            info.gezeigterzielname = name;
            info.Zielbildvergessen();
            Invalitem(d, kItemzielvorschau);
            Invalitem(d, kItemzielinfo);
        }
    }
    // A free name allows both buttons, and button 1 then reads copy. The name of a file allows
    // replacing but not renaming, and an empty name or that of a folder allows neither.
    Controlflagsetzen(d, kItemumbenennen, !s.leer && !s.ordner && !s.vergeben);
    Controlflagsetzen(d, kItemersetzen, !s.leer && !s.ordner);
    Str255 titel;
    Stringholen(s.vergeben ? kErsetzentitel : kKopierentitel, titel);
    if (!titel.empty()) Controltextsetzen(d, kItemersetzen, titel);
    // Redraws the warning just when its state turns, not at each key.
    if (s.vergeben != info.warnunggezeigt) {
        info.warnunggezeigt = s.vergeben;
        Invalitem(d, kItemwarnung);
    }
    return s;
}

SInt32 Ueberschreibendialog(const FSSpec& quelle, FSSpec& ziel, HFSUniStr255& unicodename, SInt32& unicodegueltig,
                            bool skip, bool abbrechen, const Str255& titel, bool quelleloeschen, bool fueralle,
                            bool namefrei, const std::string& ordnerpfad) {
    // Kept between runs; the calls that open and close the dialog both take it.
    static SInt32 position = 0;
    Ueberschreibeninfo info;
    info.quelle = quelle;
    info.ziel = ziel;
    info.zielvolume = ziel.vRefNum;
    info.zielordner = ziel.parID;
    info.zielordnerpfad = ordnerpfad;
    std::string zielpfad;
    pv::files::SpecToPath(ziel, zielpfad);
    info.gezeigterzielname = Vollername(zielpfad);
    // The name the existing file has now. It is kept apart because gezeigterzielname follows the
    // typing, and the rename button needs the first one at the end.
    const std::u16string zielname = info.gezeigterzielname;

    DialogRef d = Modalzeichnennoshow(kUeberschreibendialog, position);
    if (!d) return kZielueberspringen;
    // Has to be set before the drawing procedures are installed and the window is shown, since
    // they find their data through it.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&info));
    if (!fueralle) {
        HideDialogItem(d, kItemalleersetzen);
        HideDialogItem(d, kItemalleueberspringen);
    }
    if (!quelleloeschen) HideDialogItem(d, kItemquelleloeschen);
    if (!skip) HideDialogItem(d, kItemueberspringen);
    if (!abbrechen) HideDialogItem(d, kItemabbrechen);
    if (!namefrei) HideDialogItem(d, kItemumbenennen);
    if (!titel.empty()) SetWTitle(GetDialogWindow(d), titel);
    Controlstatussetzen(d, kItempixelgroesse, CopyPrefs().Browsershowpixelsizeuponoverwrite != 0);
    UserItemUPP procs[] = {Useritemsetzen(d, kItemquellvorschau, Vorschauzeichnen),
                           Useritemsetzen(d, kItemzielvorschau, Vorschauzeichnen),
                           Useritemsetzen(d, kItemquellinfo, Dateiinfozeichnen),
                           Useritemsetzen(d, kItemzielinfo, Dateiinfozeichnen),
                           Useritemsetzen(d, kItemwarnung, Warnungzeichnen)};
    Itemtextutf8setzenausstring(d, kItemname, Str255(Utf8(zielname)));
    // A UTF-16 unit takes at most three bytes in UTF-8, so 80 units need up to 240 and fit the 255
    // of a Str255. Longer names are set a second time from a block of their exact size.
    if (zielname.size() > 80) {
        // Longer than a Str255 holds as UTF-8: through a pointer block.
        const std::string u = Utf8(zielname);
        Ptr p = NewPtr(SInt32(u.size()));
        if (p) {
            std::memcpy(p, u.data(), u.size());
            Itemtextutf8setzen(d, kItemname, p);
            DisposePtr(p);
        }
    }
    // With a fixed name the field is switched off, so the typed text stays the target's own name.
    if (!namefrei) Controlflagsetzen(d, kItemname, false);
    Itemtextselektieren(d, kItemname);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    pv::browsercopy::detail::Namensstatus status;
    for (;;) {
        // Runs before each wait so that the buttons match the name, and again after it because the
        // text may have changed in between.
        Zielueberschreibenfilter(d, info);
        Modalwartenauftastewithidleandcallback(d, item, nullptr, true, true);
        // The name as it stands at the hit decides; with nobody to type
        // another, an unusable one skips the file.
        status = Zielueberschreibenfilter(d, info);
        const bool antwortetsofort = pv::ui::ModalAnswersAtOnce();
        if (item == kItempixelgroesse) {
            Checkbox(d, kItempixelgroesse);
            // The checkbox is stored at once, since Dateiinfozeichnen reads the setting and not
            // the dialog when it redraws the two detail areas.
            if (G_origingParameterPtr)
                G_origingParameterPtr->Browsershowpixelsizeuponoverwrite = Controlstatusintholen(d, kItempixelgroesse);
            Invalitem(d, kItemquellinfo);
            Invalitem(d, kItemzielinfo);
            continue;
        }
        if (item == kItemersetzen || item == kItemalleersetzen) {
            if (status.leer || status.ordner) {
                // No usable name: a person must type one; without one the
                // file is skipped.
                if (!antwortetsofort) continue;
                item = kItemueberspringen;
            }
        }
        if (item == kItemumbenennen && (status.leer || status.ordner || status.vergeben)) {
            if (!antwortetsofort) continue;
            item = kItemueberspringen;
        }
        if (item == kItemersetzen || item == kItemueberspringen || item == kItemabbrechen ||
            item == kItemquelleloeschen || item == kItemumbenennen || item == kItemalleersetzen ||
            item == kItemalleueberspringen)
            break;
    }
    // The text has to be read while the dialog still exists.
    const std::u16string getippt = Getippt(d);
    ModalLoeschen(d, position);
    // The procedures go after the window, which could still call them until then.
    for (UserItemUPP& p : procs) Useritemfreigeben(p);

    switch (item) {
        case kItemalleersetzen:
            // Later files are then copied without asking, while this one is handled like a single
            // replace.
            g_allesersetzen = true;
            [[fallthrough]];
        case kItemersetzen: {
            HFSUniStr255 u{};
            if (pv::files::TypedNameToUnicode(getippt, u) != noErr) return kZielueberspringen;
            unicodename = u;
            unicodegueltig = 1;
            // The typed name travels in unicodename. If it is the name of the file shown, `ziel`
            // becomes that file; for a free name "b.jpg" `ziel` stays the old "a.jpg" and serves
            // for its folder.
            ziel = info.ziel.parID == ziel.parID && getippt == info.gezeigterzielname ? info.ziel : ziel;
            return kZielkopieren;
        }
        case kItemalleueberspringen:
            g_allesueberspringen = true;
            return kZielueberspringen;
        case kItemueberspringen: return kZielueberspringen;
        case kItemquelleloeschen: return kZielquelleloeschen;
        case kItemumbenennen: {
            HFSUniStr255 u{};
            // Renamed through a copy of the record, so that `ziel` keeps the old name. With
            // "a.jpg" there and "a old.jpg" typed, the existing file becomes "a old.jpg" and the
            // new one arrives as "a.jpg".
            FSSpec bestehend = ziel;
            OSErr fehler = pv::files::TypedNameToUnicode(getippt, u);
            if (fehler == noErr) fehler = PrvRenameUnicode(bestehend, u, 0);
            if (fehler != noErr) {
                Systemalrtausfuehren(fehler, Str255(ziel.name), 0);
                return kZielueberspringen;
            }
            // The copy goes to the name the existing file gave up.
            unicodename = Uni(zielname);
            unicodegueltig = 1;
            return kZielkopieren;
        }
        default: return kZielabbrechen;
    }
}

// ---- Copying one file

struct Kopierstand {
    UInt8& abgebrochen;
    SInt64& erledigt;
    SInt64 gesamt;
    Prozentdialogrec* fortschritt;
    // Each byte counts twice, once read and once written, so `gesamt` has to be twice the size of
    // the files. For one file of 250000 bytes it is 500000, and the first chunk read gives 102400
    // * 100 / 500000 = 20 percent. A total of 0 turns the display off, and with it the way to
    // cancel from here.
    void Zaehlen(SInt64 n) {
        erledigt += n;
        if (gesamt <= 0 || !fortschritt) return;
        bool stop = abgebrochen != 0;
        Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(std::min<SInt64>(100, erledigt * 100 / gesamt)), true, stop);
        if (stop) abgebrochen = 1;
    }
};

// The data fork of `quelle` into the new file `temp`, in chunks. 0, or the
// error with `lesefehler` telling which side failed; -128 when cancelled.
OSErr Datenkopieren(const FSSpec& quelle, const FSSpec& temp, OSType creator, OSType typ, Kopierstand& stand,
                    bool& lesefehler) {
    // Until the source is open, a failure is put down to it, lack of memory for the buffer
    // included. After that the flag goes up again for a failed read alone.
    lesefehler = true;
    std::vector<char> puffer;
    try {
        puffer.resize(kPuffergroesse);
    } catch (...) {
        return memFullErr;
    }
    SInt16 ein = 0, aus = 0;
    OSErr fehler = FSpOpenDF(&quelle, fsRdPerm, &ein);
    if (fehler != noErr) return fehler;
    lesefehler = false;
    fehler = FSpCreate(&temp, creator, typ, 0);
    if (fehler == noErr) fehler = FSpOpenDF(&temp, fsRdWrPerm, &aus);
    while (fehler == noErr) {
        if (stand.abgebrochen) {
            fehler = userCanceledErr;
            break;
        }
        SInt32 n = kPuffergroesse;
        OSErr r = FSRead(ein, &n, puffer.data());
        // At the end of the file FSRead gives eofErr together with the bytes it still got. These
        // have to be written: 250000 bytes come as 102400, 102400 and 45200, the last with eofErr.
        if (r != noErr && r != eofErr) {
            fehler = r;
            lesefehler = true;
            break;
        }
        // An empty source ends here at once and leaves an empty new file, which is a complete
        // copy.
        if (n <= 0) break;
        stand.Zaehlen(n);
        SInt32 m = n;
        fehler = FSWrite(aus, &m, puffer.data());
        // A short write without an error code counts as a failure too.
        if (fehler == noErr && m != n) fehler = ioErr;
        if (fehler != noErr) break;
        stand.Zaehlen(n);
        if (r == eofErr) break;
    }
    FSClose(ein);
    if (aus) {
        const OSErr zu = FSClose(aus);
        // Closing can bring up a late write error. It counts unless an earlier one is already
        // known. The unfinished file is left for the caller to delete.
        if (fehler == noErr) fehler = zu;
    }
    return fehler;
}

void Nachbereiten(const std::string& quellpfad, const FSSpec& quelle, FSSpec& ziel, bool resourcefork,
                  OSType creator, OSType typ) {
    // Finder information, label, flags, comment and (with the fork) the
    // resource fork come with the source's sidecar.
    pv::files::SidecarData daten;
    std::string zielpfad;
    if (pv::files::SpecToPath(ziel, zielpfad) != noErr) return;
    if (pv::files::ReadSidecar(quellpfad, daten) == noErr) {
        if (!resourcefork) daten.resourceFork.clear();
        // The dates are left out of the sidecar because they are set below from the source's own
        // dates.
        daten.hasDates = false;
        pv::files::WriteSidecar(zielpfad, daten);
    }
    FInfo fi{};
    // The sidecar carries the source's type and creator; those asked for win over them, but only
    // if both are given.
    if (FSpGetFInfo(&ziel, &fi) == noErr && (fi.fdCreator != creator || fi.fdType != typ) && creator && typ) {
        fi.fdCreator = creator;
        fi.fdType = typ;
        FSpSetFInfo(&ziel, &fi);
    }
    SInt64 erstellt = 0, geaendert = 0;
    if (Dogetfiledate(quelle, erstellt, geaendert) == noErr)
        Dosetfiledatefromsecs(ziel, erstellt, geaendert, CopyPrefs().Browserkeepfiledateaftermetadatachange == 0);
}

}  // namespace

// ---- Side files and names

namespace pv::browsercopy {

// The small files that belong to `datei` by name. The search starts from the file's present name,
// so the list has to be made before the file is renamed or moved.
std::vector<Seitendatei> Seitendateien(const FSSpec& datei) {
    std::vector<Seitendatei> liste;
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return liste;
    auto hinzu = [&](const FSSpec& s, const std::u16string& endung) {
        std::string p;
        // The two searches can find the same file, and the file itself may be an XMP or THM.
        // Comparing paths keeps each side file to one entry.
        if (pv::files::SpecToPath(s, p) != noErr || p == pfad) return;
        for (const Seitendatei& x : liste) {
            std::string q;
            if (pv::files::SpecToPath(x.spec, q) == noErr && q == p) return;
        }
        liste.push_back({s, endung});
    };
    FSSpec s{};
    if (Thmvorhanden(datei, s, true)) hinzu(s, u"thm");
    if (Xmpvorhanden(datei, s)) hinzu(s, u"xmp");
    // Beside any file: its name with "thm" or "xmp" for its extension.
    const std::string name = Dateiname(pfad), ordner = Ordnerteil(pfad);
    const std::size_t punkt = name.rfind('.');
    // A name without an extension, or with its one dot in front, gets no search by stem.
    if (punkt == std::string::npos || punkt == 0) return liste;
    // The stem keeps its dot: for "IMG_1.CR2" it is "IMG_1.", six characters, so "img_1.THM" with
    // nine fits and "IMG_10.THM" does not.
    const std::string stamm = name.substr(0, punkt + 1);
    DIR* dir = opendir(ordner.c_str());
    if (!dir) return liste;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n.size() != stamm.size() + 3 || strncasecmp(n.c_str(), stamm.c_str(), stamm.size()) != 0) continue;
        const std::string endung = n.substr(stamm.size());
        const bool thm = strcasecmp(endung.c_str(), "thm") == 0, xmp = strcasecmp(endung.c_str(), "xmp") == 0;
        const Knoten k = Knotenholen(Verbinden(ordner, n));
        // Folders are passed over, and so are entries that vanished while the directory was being
        // read.
        if ((!thm && !xmp) || !k.da || k.ordner) continue;
        if (pv::files::PathToSpec(Verbinden(ordner, n), s) == noErr) hinzu(s, thm ? u"thm" : u"xmp");
    }
    closedir(dir);
    return liste;
}

// Lets the side files take the new stem after their main file was renamed: with "IMG_1.CR2" now
// "Paris.CR2", "IMG_1.THM" becomes "Paris.THM". Each keeps its own extension as it is written on
// disk. `seiten` has to come from before the rename.
void Seitendateiennachziehen(const std::vector<Seitendatei>& seiten, const std::string& altername,
                             const std::string& neuerpfad) {
    auto endung = [](const std::string& name) {
        const std::size_t punkt = name.rfind('.');
        return punkt == std::string::npos || punkt == 0 ? std::string() : name.substr(punkt + 1);
    };
    const std::string alt = endung(altername);
    // A side file renamed on its own does not pull the others along.
    if (strcasecmp(alt.c_str(), "thm") == 0 || strcasecmp(alt.c_str(), "xmp") == 0) return;
    const std::string name = Dateiname(neuerpfad), ordner = Ordnerteil(neuerpfad);
    const std::size_t punkt = name.rfind('.');
    const std::string stamm = punkt == std::string::npos || punkt == 0 ? name : name.substr(0, punkt);
    for (const Seitendatei& s : seiten) {
        std::string spfad;
        if (pv::files::SpecToPath(s.spec, spfad) != noErr || !Knotenholen(spfad).da) continue;
        const std::string eigene = endung(Dateiname(spfad));
        const std::string ziel = Verbinden(ordner, stamm + "." + (eigene.empty() ? Utf8(s.endung) : eigene));
        // An existing file is not replaced; the side file then keeps its old name.
        if (ziel == spfad || Knotenholen(ziel).da) continue;
        Umbenennen(spfad, ziel);
    }
}

std::u16string Getipptername(DialogRef dialog, SInt16 item) {
    Ptr utf8 = nullptr;
    Itemtextutf8holen(dialog, item, utf8);
    std::string s;
    if (utf8) {
        // The length comes from the block's size, as the text has no end mark to rely on, and the
        // block is freed here. No block gives an empty name.
        s.assign(utf8, std::size_t(GetPtrSize(utf8)));
        DisposePtr(utf8);
    }
    return pv::files::DiskNameToUnicode(s);
}

namespace detail {
Namensstatus Namepruefen(SInt16 volume, SInt32 ordner, const std::u16string& name) {
    Namensstatus s;
    (void)volume;
    const std::string platte = Plattenname(name);
    std::string ordnerpfad;
    if (platte.empty() || pv::files::DirIDToPath(ordner, ordnerpfad) != noErr) return s;
    // Up to here the default state stands, so an unusable name and a folder that cannot be found
    // are both reported as empty. A link to a folder counts as a folder.
    s.leer = false;
    const Knoten k = Knotenholen(Verbinden(ordnerpfad, platte));
    s.vergeben = k.da;
    s.ordner = k.ordner;
    return s;
}
}  // namespace detail
}  // namespace pv::browsercopy

// To be called before a new run of files; otherwise an answer for all files from the run before
// still decides, without a question.
void Resetallflags() {
    g_allesersetzen = false;
    g_allesueberspringen = false;
}

// Decides what happens to one file before it is copied. The target is looked for by the source's
// own name in the folder of `ziel`; the name in `ziel` plays no part. Asking does no copying: the
// result and unicodename go on to Browserdokopieren.
SInt32 Browserzielueberschreiben(const FSSpec& quelle, FSSpec& ziel, HFSUniStr255& unicodename,
                                 SInt32& unicodegueltig, bool skipanbieten, bool abbrechenanbieten,
                                 const Str255& titel, bool quelleloeschenanbieten, bool zielloeschenbeiallen,
                                 bool fueralleanbieten) {
    // A target is never deleted before its replacement is complete: the copy
    // replaces it by its final rename, so `zielloeschenbeiallen` asks for
    // nothing more.
    (void)zielloeschenbeiallen;
    std::string quellpfad, ordnerpfad;
    if (pv::files::SpecToPath(quelle, quellpfad) != noErr || !Knotenholen(quellpfad).da) {
        Systemalrtausfuehren(fnfErr, Str255(quelle.name), 0);
        return kZielueberspringen;
    }
    const Knoten q = Knotenholen(quellpfad);
    const std::u16string quellname = Vollername(quellpfad);
    // Set before any early return, so that a copy without a question keeps the source's full name
    // and not the shortened one of the file record.
    unicodename = Uni(quellname);
    unicodegueltig = 1;
    if (pv::files::DirIDToPath(ziel.parID, ordnerpfad) != noErr) {
        Systemalrtausfuehren(dirNFErr, Str255(quelle.name), 0);
        return kZielueberspringen;
    }
    const std::string zielpfad = Verbinden(ordnerpfad, Dateiname(quellpfad));
    const Knoten z = Knotenholen(zielpfad);
    if (!z.da) return kZielkopieren;
    FSSpec gefunden{};
    // `ziel` changes just when something is already there, so that messages and the dialog show
    // that item.
    if (pv::files::PathToSpec(zielpfad, gefunden) == noErr) ziel = gefunden;
    if (q.ordner) {
        ALRTOK(kOrdnerkollision, Str255(quelle.name), Str255(), 0);
        return kZielueberspringen;
    }
    if (z.ordner) {
        ALRTOK(kDateiaufordner, Str255(ziel.name), Str255(), 0);
        return kZielueberspringen;
    }
    // Stands after the folder tests on purpose: an answer to replace all must not reach a folder
    // of the same name.
    if (g_allesersetzen) return kZielkopieren;
    if (g_allesueberspringen) return kZielueberspringen;
    return Ueberschreibendialog(quelle, ziel, unicodename, unicodegueltig, skipanbieten, abbrechenanbieten, titel,
                                quelleloeschenanbieten, fueralleanbieten, true, ordnerpfad);
}

// The form for a target whose name is settled. It looks at the name in `ziel`, not at that of the
// source, and offers neither another name nor deleting the source nor answers for all.
SInt16 Browserzielueberschreiben(const FSSpec& ziel, const FSSpec& quelle) {
    std::string pfad, quellpfad;
    if (pv::files::SpecToPath(ziel, pfad) != noErr || pv::files::SpecToPath(quelle, quellpfad) != noErr)
        return kZielueberspringen;
    const Knoten z = Knotenholen(pfad);
    if (!z.da) return kZielkopieren;
    if (z.ordner) {
        ALRTOK(kDateiaufordner, Str255(ziel.name), Str255(), 0);
        return kZielueberspringen;
    }
    if (g_allesersetzen) return kZielkopieren;
    if (g_allesueberspringen) return kZielueberspringen;
    // Scratch values for the dialog. Its name field is off, so nothing typed can be lost when they
    // are dropped.
    FSSpec z2 = ziel;
    HFSUniStr255 name{};
    SInt32 gueltig = 0;
    const SInt32 a = Ueberschreibendialog(quelle, z2, name, gueltig, true, true, Str255(), false, false, false,
                                          Ordnerteil(pfad));
    return SInt16(a == kZielquelleloeschen ? kZielueberspringen : a);
}

// Copies or moves one file and then its side files. Folder, name, identity and lock are tested
// before anything on disk changes. A move tries a rename first; the other way goes through a
// hidden file that takes the final name once complete. True means the main file is in place;
// failures of side files do not change that.
bool Browserdokopieren(const FSSpec& quelle, FSSpec& ziel, const HFSUniStr255& unicodename, SInt32 unicodegueltig,
                       OSType creator, OSType dateityp, UInt8& abgebrochen, SInt64& erledigt, SInt64 gesamt,
                       bool resourcefork, bool verschieben, Prozentdialogrec* fortschritt, bool langername,
                       bool seitendateien) {
    std::string quellpfad, ordnerpfad;
    if (pv::files::SpecToPath(quelle, quellpfad) != noErr || !Knotenholen(quellpfad).da) {
        Systemalrtausfuehren(fnfErr, Str255(quelle.name), 0);
        return false;
    }
    if (pv::files::DirIDToPath(ziel.parID, ordnerpfad) != noErr) {
        Systemalrtausfuehren(dirNFErr, Str255(ziel.name), 0);
        return false;
    }
    // Collected first, since after a move the source no longer stands where they are looked for.
    const std::vector<pv::browsercopy::Seitendatei> seiten =
        seitendateien ? pv::browsercopy::Seitendateien(quelle) : std::vector<pv::browsercopy::Seitendatei>{};
    const std::u16string eigenername = Vollername(quellpfad);
    // The final name: the one asked for, else the source's full name, else
    // the target's.
    std::u16string endname;
    if (unicodegueltig && unicodename.length > 0)
        endname = Text(unicodename);
    else if (langername)
        endname = eigenername;
    else {
        std::string platte;
        pv::files::MacNameToDisk(Str255(ziel.name).view(), platte);
        endname = pv::files::DiskNameToUnicode(platte);
    }
    const std::string platte = Plattenname(endname);
    if (platte.empty()) {
        Systemalrtausfuehren(bdNamErr, Str255(ziel.name), 0);
        return false;
    }
    const std::string endpfad = Verbinden(ordnerpfad, platte);
    const Knoten q = Knotenholen(quellpfad), z = Knotenholen(endpfad);
    if (z.da && z.ordner) {
        ALRTOK(kDateiaufordner, Str255(ziel.name), Str255(), 0);
        return false;
    }
    // The file onto itself: nothing to copy, and a move must not delete it.
    if (z.da && z.geraet == q.geraet && z.inode == q.inode) {
        pv::files::PathToSpec(endpfad, ziel);
        return true;
    }
    // A locked file is not moved away, and a locked target not replaced.
    if ((verschieben && Gesperrt(quellpfad)) || (z.da && Gesperrt(endpfad))) {
        Systemalrtausfuehren(fLckdErr, Str255(verschieben && Gesperrt(quellpfad) ? quelle.name : ziel.name), 0);
        return false;
    }
    Kopierstand stand{abgebrochen, erledigt, gesamt, fortschritt};
    bool gelungen = false;
    // The folder's device is compared because the target itself may not exist yet. If the system
    // still answers EXDEV, the copy below takes over.
    if (verschieben && q.geraet == Knotenholen(ordnerpfad).geraet) {
        // One file system: a rename, which keeps the file itself.
        const int e = Umbenennen(quellpfad, endpfad);
        if (e != 0 && e != EXDEV) {
            Systemalrtausfuehren(pv::files::ErrnoToOSErr(e), Str255(quelle.name), 0);
            return false;
        }
        gelungen = e == 0;
        // Counts the size twice, as a copy would by reading and writing, so that the bar comes out
        // the same.
        if (gelungen) stand.Zaehlen(2 * SInt64(q.groesse));
    }
    if (!gelungen) {
        const std::string temppfad = Zwischenname(ordnerpfad);
        FSSpec temp{};
        pv::files::PathToSpec(temppfad, temp);
        bool lesefehler = false;
        OSErr fehler = Datenkopieren(quelle, temp, creator, dateityp, stand, lesefehler);
        // Catches a copy that ended early without an error, before it can replace the existing
        // target.
        if (fehler == noErr && Knotenholen(temppfad).groesse != Knotenholen(quellpfad).groesse) fehler = ioErr;
        if (fehler == noErr) {
            // The moment of replacement. Up to here an existing target is untouched, and a failure
            // or a cancel leaves it as it was.
            const int e = Umbenennen(temppfad, endpfad);
            if (e != 0) fehler = pv::files::ErrnoToOSErr(e);
        }
        if (fehler != noErr) {
            Entfernen(temppfad);
            // A cancel is the user's own wish and needs no message. Otherwise the message names
            // the side that failed.
            if (fehler != userCanceledErr)
                Systemalrtausfuehren(fehler, lesefehler ? Str255(quelle.name) : Str255(ziel.name), 0);
            return false;
        }
        FSSpec ergebnis{};
        if (pv::files::PathToSpec(endpfad, ergebnis) == noErr) ziel = ergebnis;
        // Has to run before the source is deleted, because it reads the source's sidecar and
        // dates.
        Nachbereiten(quellpfad, quelle, ziel, resourcefork, creator, dateityp);
        if (verschieben) {
            // Only now, with the copy complete under its name, the source goes.
            if (unlink(quellpfad.c_str()) != 0) {
                // The finished copy stays next to the source, and the move is reported as failed.
                Systemalrtausfuehren(pv::files::ErrnoToOSErr(errno), Str255(quelle.name), 0);
                return false;
            }
            unlink(pv::files::SidecarPath(quellpfad).c_str());
        }
        gelungen = true;
    }
    FSSpec ergebnis{};
    if (pv::files::PathToSpec(endpfad, ergebnis) == noErr) ziel = ergebnis;
    // In the numbering folder the file gets a number in front of its name. The name is therefore
    // read back from disk before the side files are named after it.
    if (Nummernordner(ordnerpfad)) Addindex(ziel);
    // The side files follow under the new name with their own extension.
    std::string neupfad;
    pv::files::SpecToPath(ziel, neupfad);
    const std::u16string neuername = Vollername(neupfad);
    for (const pv::browsercopy::Seitendatei& s : seiten) {
        std::string spfad;
        if (pv::files::SpecToPath(s.spec, spfad) != noErr) continue;
        // With an unchanged name each side file keeps its own, including the case of its letters;
        // otherwise it is built from the new name.
        const std::u16string name =
            neuername != eigenername ? pv::dropcopy::Seitendateiname(neuername, s.endung) : Vollername(spfad);
        FSSpec sziel = ziel;
        SInt64 eigene = 0;
        // The last argument stops the recursion: a THM and an XMP of one stem would otherwise find
        // each other again and again. A total of 0 with a counter of its own keeps side files out
        // of the progress, while a cancel made earlier still stops them.
        Browserdokopieren(s.spec, sziel, Uni(name), 1, creator, s.endung == u"thm" ? FourCC("JPEG") : FourCC("TEXT"),
                          abgebrochen, eigene, 0, false, verschieben, fortschritt, langername, false);
    }
    return gelungen;
}

// The short form, without progress or cancelling. Type and creator stand in the opposite order to
// the long form, and both are OSType, so the compiler does not notice a swap.
OSErr Browserdokopieren(const FSSpec& datei, const FSSpec& ziel, const Str255& name, OSType typ, OSType creator,
                        bool verschieben) {
    FSSpec z{};
    z.vRefNum = ziel.vRefNum;
    z.parID = ziel.parID;
    // The file record holds a short name; the full one goes along as Unicode and decides the name
    // on disk.
    const Str63 kurz(name.view());
    std::memcpy(z.name, kurz.data, sizeof z.name);
    UInt8 abgebrochen = 0;
    SInt64 erledigt = 0;
    std::string platte;
    pv::files::MacNameToDisk(name.view(), platte);
    const HFSUniStr255 u = Uni(pv::files::DiskNameToUnicode(platte));
    // The exact error has already been shown by the long form, so the caller just learns that it
    // failed.
    return Browserdokopieren(datei, z, u, 1, creator, typ, abgebrochen, erledigt, 0, true, verschieben, nullptr, false,
                             true)
               ? OSErr(noErr)
               : OSErr(ioErr);
}

// Puts the next number in front of a file's name: the highest leading number in its folder, or the
// offset if that is larger, plus the step. With offset 0, step 10 and four digits, "0010 a.jpg"
// and "0020 b.jpg" make "c.jpg" into "0030 c.jpg".
OSErr Addindex(FSSpec& datei) {
    std::string pfad;
    OSErr fehler = pv::files::SpecToPath(datei, pfad);
    if (fehler != noErr) return fehler;
    const Parameterrec& p = CopyPrefs();
    SInt64 hoechste = p.Browsersortfolderoffset;
    const std::string ordner = Ordnerteil(pfad);
    DIR* dir = opendir(ordner.c_str());
    if (!dir) return dirNFErr;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        // Hidden names do not count, among them copies still in progress; folders and links are
        // left out below.
        if (n.empty() || n[0] == '.') continue;
        const Knoten k = Knotenholen(Verbinden(ordner, n));
        if (!k.da || k.ordner || k.link) continue;
        std::size_t ziffern = 0;
        while (ziffern < n.size() && n[ziffern] >= '0' && n[ziffern] <= '9') ++ziffern;
        if (ziffern == 0) continue;
        SInt64 zahl = 0;
        // Stops once the value has reached 100000000000, so it stays below ten times that and
        // cannot overflow, however many digits a name begins with.
        for (std::size_t i = 0; i < ziffern && zahl < 100000000000LL; ++i) zahl = zahl * 10 + (n[i] - '0');
        hoechste = std::max(hoechste, zahl);
    }
    closedir(dir);
    std::string nummer = std::to_string(hoechste + p.Browsersortfolderstep);
    const SInt32 stellen = std::clamp<SInt32>(p.Browserdigitssortfolder, 0, 20);
    // Fills up with zeros and does not cut: with three digits 40 becomes "040", while 1250 stays
    // as it is.
    if (SInt32(nummer.size()) < stellen) nummer.insert(0, std::size_t(stellen) - nummer.size(), '0');
    const std::u16string neu = pv::files::DiskNameToUnicode(nummer + " ") + Vollername(pfad);
    HFSUniStr255 u{};
    fehler = pv::files::TypedNameToUnicode(pv::files::UnicodeNameAsTyped(Uni(neu)), u);
    if (fehler == noErr) fehler = PrvRenameUnicode(datei, u, 0);
    return fehler;
}

// Takes an entry out of the lists of all open browsers; the file on disk is not touched. The
// volume, the parent folder and the name have to match together.
void Browserdateientfernen(const FSSpec& eintrag, bool naechsterwaehlen, bool neuzeichnen) {
    auto gleich = [&](const Browserdateirec* e) {
        return e->Volumenummer == eintrag.vRefNum && e->Elternordnerid == eintrag.parID &&
               Str255(e->Dateiname) == Str255(eintrag.name);
    };
    // A folder leaves the folder trees too, with the rows open under it.
    bool ordner = false;
    // The kind has to be found before the loop below, which removes the entries that tell it. The
    // global pointer leads to a list head that is no browser, so the walk starts at its successor.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b && !ordner; b = b->Naechstes)
        for (const Browserdateirec* e = b->Dateieintraege; e && !ordner; e = e->Naechster)
            ordner = gleich(e) && e->Eintragsart == 1;
    if (ordner) Browserinvalordner(eintrag, true);
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        // Points at the link that leads to the current entry, so the first entry and a later one
        // are unhooked the same way.
        Browserdateirec** weg = &b->Dateieintraege;
        Browserdateirec* vorher = nullptr;
        bool entfernt = false;
        while (*weg) {
            Browserdateirec* e = *weg;
            if (gleich(e)) {
                *weg = e->Naechster;
                // The entry is already out of the list, and `e` must not be used after this call.
                Browsernameptrloeschen(e);
                if (b->Eintraganzahl > 0) --b->Eintraganzahl;
                entfernt = true;
                // The entry before it is selected, or the new first one.
                if (naechsterwaehlen) {
                    // Removing the second of three entries selects the first; removing the first
                    // selects the one that moved up. An emptied list selects nothing.
                    if (vorher) vorher->Markiert = 1;
                    else if (b->Dateieintraege) b->Dateieintraege->Markiert = 1;
                }
                continue;
            }
            // Moves on just past entries that stay, so it cannot point at a removed one.
            vorher = e;
            weg = &e->Naechster;
        }
        if (!entfernt) continue;
        // The big previews may show the file that went.
        Browserdelgworlds(b);
        // A browser without a window, or a caller who wants no drawing yet, gets a mark instead.
        if (neuzeichnen && b->Browserfenster)
            Invalfenster(b->Browserfenster);
        else
            b->Neuzeichnenausstehend = true;
    }
    // Called once after all browsers are done, so that several windows with the entry do not each
    // start a round of drawing.
    if (neuzeichnen) Redrawflagged();
}

void Browserdateientfernen(const FSSpec& eintrag, bool neuzeichnen) {
    Browserdateientfernen(eintrag, false, neuzeichnen);
}
