// The slide show search: the walk through a folder tree that collects the
// matching files, the list of volumes, and the run that turns what was found
// into a show.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <mntent.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <utility>

#include "bridges/PrvMemory.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowSearch.h"

namespace diasuche {

constexpr SInt16 kNichtsgefunden = 82;      // message: no files match
constexpr SInt16 kSuchtitel = 630;          // message: the progress title
constexpr SInt16 kGrenzemeldung = 31740;    // message: the search stopped at its limit
constexpr SInt16 kStoptitel = 1;
constexpr SInt32 kPollintervall = 20;       // items between two polls of Stop
constexpr UInt32 kTitelintervall = 60;      // ticks between two titles with the count
constexpr SInt32 kStandardgrenze = 200000;
constexpr SInt16 kCursorUhr = 4;
constexpr SInt16 kCursorPfeil = 0;
constexpr std::size_t kPfadpuffer = 4096;

SInt32 g_grenze = 0;  // 0: kStandardgrenze

// Created once and kept for the life of the process. Naming the locale keeps the case mapping
// independent of the process's own setting; where it does not exist the result is null and Gross
// maps ASCII letters only.
locale_t Unicodelokale() {
    static locale_t lokale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return lokale;
}

// Maps one UTF-16 unit to one unit, so a text keeps its length: U+00E9 becomes U+00C9. A unit
// without an upper-case form comes back unchanged.
char16_t Gross(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;  // half of a pair: left as it is
    if (locale_t l = Unicodelokale()) {
        const wint_t g = towupper_l(wint_t(c), l);
        if (g <= 0xFFFF) return char16_t(g);
    }
    return c;
}

Str255 Meldung(SInt16 n) {
    Str255 s;
    PVGetIndString(s, 400, n);
    return s;
}

// The file systems that hold no user files: never searched into.
bool Systemdateisystem(const std::string& art) {
    static const char* const kArten[] = {
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs", "tracefs",
        "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl", "autofs", "binfmt_misc", "efivarfs",
        "nsfs", "rpc_pipefs", "selinuxfs", "ramfs", "tmpfs", "squashfs", "overlay-proc",
    };
    // Whole names are compared: "tmpfs" is dropped, but "overlay" passes although the table holds
    // "overlay-proc".
    for (const char* a : kArten)
        if (art == a) return true;
    return false;
}

// Matches whole path components: "/dev" and "/dev/shm" are system folders, "/devices" is not.
// "/run/user" counts as one, "/run/media/disk" does not.
bool Systemordner(const std::string& pfad) {
    for (const char* wurzel : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"}) {
        const std::size_t n = std::strlen(wurzel);
        if (pfad.compare(0, n, wurzel) == 0 && (pfad.size() == n || pfad[n] == '/')) {
            // Removable media are mounted below /run/media.
            if (pfad.compare(0, 10, "/run/media") == 0 && (pfad.size() == 10 || pfad[10] == '/')) return false;
            return true;
        }
    }
    return false;
}

// The magic numbers of the pseudo file systems a folder walk never enters.
bool Pseudodateisystem(const std::string& pfad) {
    struct statfs fs {};
    // A path that cannot be queried counts as ordinary; opening its iterator then decides whether
    // it can be read.
    if (statfs(pfad.c_str(), &fs) != 0) return false;
    // The cast lets numbers with the top bit set, such as 0xcafe4a11, match where f_type is a
    // signed 32-bit word.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x9fa0UL:      // proc
        case 0x62656572UL:  // sysfs
        case 0x1cd1UL:      // devpts
        case 0x27e0ebUL:    // cgroup
        case 0x63677270UL:  // cgroup2
        case 0x73636673UL:  // securityfs
        case 0x64626720UL:  // debugfs
        case 0x74726163UL:  // tracefs
        case 0x6165676cUL:  // pstore
        case 0xcafe4a11UL:  // bpf
        case 0x19800202UL:  // mqueue
        case 0x6e736673UL:  // nsfs
        case 0x42494e4dUL:  // binfmt_misc
        case 0xde5e81e4UL:  // efivarfs
            return true;
        default: return false;
    }
}

// The state of one walk, handed by reference through all levels of the recursion. The criteria and
// the result array belong to the caller and must outlive it.
struct Lauf {
    Diashowsuche& suche;
    Dateinamenfeld& feld;
    SInt32 letzterindex = -1;
    SInt32 ordnerzaehler = 0;
    // Counts items over all folders, so many small folders are polled as often as one large one.
    SInt32 posten = 0;
    bool geraetbekannt = false;
    dev_t geraet = 0;
    // Device and inode together, because inode numbers are unique only within one file system.
    std::set<std::pair<dev_t, ino_t>> besucht;
    UInt32 letztertitel = 0;
    bool ende = false;  // stopped, or at the limit
};

// Puts the count of entries into the title, as in "title (1234)", at most once per 60 ticks. The
// unsigned difference stays right when the tick counter wraps.
void Titel(Lauf& l) {
    if (!l.suche.prozent || TickCount() - l.letztertitel < kTitelintervall) return;
    l.letztertitel = TickCount();
    Str255 titel = Meldung(kSuchtitel);
    titel.append(" (");
    titel.append(std::to_string(l.feld.anzahl));
    titel.append(')');
    Infotitelausgeben(l.suche.prozent, titel);
}

// Takes a stop from the dialog's button or from the keyboard. It only sets flags; the folder loops
// see `ende` and unwind, each closing its own iterator.
void Pollen(Lauf& l) {
    bool stop = false;
    Musterkreiseln(l.suche.prozent, stop, true, false, EventRecord{});
    Boolean taste = false;
    Schleifchenpunkt(taste);
    if (stop || taste) {
        l.suche.abgebrochen = true;
        l.ende = true;
    }
    Titel(l);
}

std::u16string Unicodename(const HFSUniStr255& name) { return std::u16string(pv::files::UniView(name)); }

bool Versteckt(std::u16string_view name, UInt16 flags) {
    return (!name.empty() && name[0] == u'.') || (flags & kIsInvisible) != 0;
}

void Ordnersuchen(Lauf& l, SInt16 volume, SInt32 ordnerid, bool erster);

// Tests the cheap catalog fields first and the name last, since comparing it makes an upper-case
// copy. The first criterion that fails drops the file.
void Dateipruefen(Lauf& l, const FSSpec& spec, const FSCatalogInfo& info, const HFSUniStr255& langername,
                  const std::u16string& name, SInt32 ordnernummer, CFStringRef ordnerpfad) {
    const Diashowsuche& s = l.suche;
    const FileInfo fi = GetCatalogFileInfo(info);
    if (s.typfilter && fi.fileType != s.typ) return;
    if (s.erzeugerfilter && fi.fileCreator != s.erzeuger) return;
    if (!Diashowlabelpasst(fi.finderFlags, s.labelwahl)) return;
    if (!Diashowsuchtextpasst(name, s.suchtext)) return;
    // Checked after the filters, so the limit is reported only when one more matching file turns
    // up: with a limit of 3 and exactly three matches the walk ends normally.
    if (l.feld.anzahl >= s.grenze) {
        l.suche.grenzeerreicht = true;
        l.ende = true;
        return;
    }
    const UInt32 erstellt = pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(info.createDate));
    const UInt32 geaendert = pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(info.contentModDate));
    Nameneinbasteln(spec, erstellt, geaendert, UInt32(info.dataLogicalSize), UInt32(info.rsrcLogicalSize),
                    s.sortierart, s.ordnergruppieren, Str255(), false, ordnernummer, s.prozent, l.letzterindex,
                    true, langername, l.feld, ordnerpfad);
    l.suche.gefunden = l.feld.anzahl;
}

// Searches one folder and calls itself for each subfolder. The checks that may refuse a folder
// come before the iterator is opened, so their early returns have nothing to release.
void Ordnersuchen(Lauf& l, SInt16 volume, SInt32 ordnerid, bool erster) {
    FSSpec ordner;
    FSRef ref;
    std::string pfad;
    if (FSMakeFSSpec(volume, ordnerid, Str255(), &ordner) != noErr || FSpMakeFSRef(&ordner, &ref) != noErr ||
        pv::files::RefToPath(ref, pfad) != noErr)
        return;
    struct stat st {};
    // stat follows links, so a linked folder has the device and inode of its target; the test for
    // folders already visited depends on that.
    if (stat(pfad.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // The first folder fixes the device against which the others are compared.
    if (!l.geraetbekannt) {
        l.geraetbekannt = true;
        l.geraet = st.st_dev;
    } else if (l.suche.nureinvolume && st.st_dev != l.geraet) {
        return;  // another file system mounted inside the volume
    }
    // Each folder once: a link that leads back up (or to a folder searched
    // already) is not followed again.
    if (!l.besucht.insert({st.st_dev, st.st_ino}).second) return;
    // The folder the search starts in is exempt; only folders below it are refused for their file
    // system.
    if (!erster && Pseudodateisystem(pfad)) return;

    FSIterator iterator = nullptr;
    if (FSOpenIterator(&ref, kFSIterateFlat, &iterator) != noErr) return;  // not readable: skipped

    // Stays null unless entries are grouped by folder and the path could be read; Dateipruefen
    // passes it on either way.
    CFStringRef ordnerpfad = nullptr;
    if (l.suche.ordnergruppieren != 0) {
        UInt8 puffer[kPfadpuffer];
        if (FSRefMakePath(&ref, puffer, kPfadpuffer) == noErr)
            ordnerpfad = CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(puffer),
                                                   kCFStringEncodingUTF8);
    }
    // Taken before the loop, because subfolders advance the counter. The start folder is 0, its
    // first subfolder 1, a folder inside that 2, and the next sibling 3.
    const SInt32 ordnernummer = l.ordnerzaehler;
    constexpr FSCatalogInfoBitmap kGewuenscht = kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoCreateDate |
                                                 kFSCatInfoContentMod | kFSCatInfoFinderInfo |
                                                 kFSCatInfoDataSizes | kFSCatInfoRsrcSizes;
    OSErr status = noErr;
    while (status == noErr && !l.ende) {
        ItemCount n = 0;
        FSCatalogInfo info;
        FSRef eintragref;
        FSSpec spec;
        HFSUniStr255 langername;
        status = FSGetCatalogInfoBulk(iterator, 1, &n, nullptr, kGewuenscht, &info, &eintragref, &spec, &langername);
        // The count is looked at before the status, because the call may deliver the last item
        // together with its end code. With no item, the loop condition evaluates the status.
        if (n == 0) continue;
        // Counted before any filter, so Stop also works in a tree where nothing matches.
        if (++l.posten % kPollintervall == 0) {
            Pollen(l);
            if (l.ende) break;
        }
        if (spec.vRefNum == 0) continue;
        const bool istordner = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        // Folders and files keep their Finder flags in different records, so the node kind must be
        // known first.
        const UInt16 flags = istordner ? GetCatalogFolderInfo(info).finderFlags : GetCatalogFileInfo(info).finderFlags;
        const std::u16string name = Unicodename(langername);
        if (Versteckt(name, flags) || (flags & kIsAlias)) continue;
        if (istordner) {
            // The comparison is exact: a folder named "originals" is entered whatever the setting
            // says.
            if (name == u"Originals" && !l.suche.originals) continue;
            if (name == u"Thumbs" && !l.suche.thumbs) continue;
            ++l.ordnerzaehler;
            // After a stop or at the limit the inner call returns with `ende` set, which ends this
            // loop too and leads to the release below.
            Ordnersuchen(l, spec.vRefNum, SInt32(info.nodeID), false);
            continue;
        }
        Dateipruefen(l, spec, info, langername, name, ordnernummer, ordnerpfad);
    }
    PrvCFRelease(&ordnerpfad);
    FSCloseIterator(iterator);
}

}  // namespace diasuche

// Works unit by unit with Gross. The walk applies it to the search text once and to each name it
// compares.
std::u16string Diashowsuchtextgross(std::u16string_view text) {
    std::u16string gross(text);
    for (char16_t& c : gross) c = diasuche::Gross(c);
    return gross;
}

// Finds the text anywhere in the name: "IMG" matches "my_img_01.jpg". The second argument must
// already be upper case, since a lower-case letter in it could not match.
bool Diashowsuchtextpasst(std::u16string_view name, const std::u16string& suchtextgross) {
    if (suchtextgross.empty()) return true;
    return Diashowsuchtextgross(name).find(suchtextgross) != std::u16string::npos;
}

// The label number sits in bits 1 to 3 of the flags. Choice 3 compares with 0 (no label), 4 with 1
// and 10 with 7; choice 2 compares with -1 and matches no file.
bool Diashowlabelpasst(UInt16 finderflags, SInt32 labelwahl) {
    if (labelwahl < 2) return true;
    return SInt32((finderflags & kColor) >> 1) == labelwahl - 3;
}

// Clears the result flags but keeps the criteria, so the record can be used for another walk.
// Entries already in the array stay and are included in `gefunden`.
void Diashowordnerdurchsuchen(SInt16 volume, SInt32 ordnerid, Diashowsuche& suche, Dateinamenfeld& feld) {
    diasuche::Lauf lauf{suche, feld};
    lauf.letzterindex = feld.anzahl - 1;
    suche.abgebrochen = false;
    suche.grenzeerreicht = false;
    diasuche::Ordnersuchen(lauf, volume, ordnerid, true);
    suche.gefunden = feld.anzahl;
}

// Lists the root without checking it, so the result is never empty; if the mount table cannot be
// opened, the root is all there is.
std::vector<Diashowvolume> Diashowvolumes() {
    std::vector<Diashowvolume> volumes;
    volumes.push_back({kPVVolumeName, "/"});
    std::FILE* tabelle = setmntent("/proc/self/mounts", "r");
    if (!tabelle) return volumes;
    mntent eintrag{};
    char puffer[4096];
    while (getmntent_r(tabelle, &eintrag, puffer, sizeof puffer)) {
        // Copied because getmntent_r keeps its strings in the buffer, which the next call
        // overwrites.
        const std::string pfad = eintrag.mnt_dir ? eintrag.mnt_dir : "";
        if (pfad.empty() || pfad == "/" || diasuche::Systemordner(pfad) ||
            diasuche::Systemdateisystem(eintrag.mnt_type ? eintrag.mnt_type : ""))
            continue;
        struct stat st {};
        // Drops mount points that are not folders, such as a single file mounted over another, and
        // those that cannot be reached.
        if (stat(pfad.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        // Mounts stacked on the same point appear once.
        if (std::any_of(volumes.begin(), volumes.end(), [&](const Diashowvolume& v) { return v.pfad == pfad; }))
            continue;
        // The name is the last path component: "/mnt/data" is offered as "data".
        volumes.push_back({pfad.substr(pfad.rfind('/') + 1), pfad});
    }
    endmntent(tabelle);
    return volumes;
}

namespace pv::slideshow {
void SetSearchLimitForTests(SInt32 grenze) { diasuche::g_grenze = grenze; }
// Zero or a negative value selects the standard limit.
SInt32 SearchLimit() { return diasuche::g_grenze > 0 ? diasuche::g_grenze : diasuche::kStandardgrenze; }
}  // namespace pv::slideshow

void Diashowfindausfuehren(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, SInt32 start) {
    Diashowfindausfuehren(volume, ordnerid, abgebrochen, start, ordnerid == fsRtDirID);
}

// Collects the criteria from the settings, replaces the global file list with what the walk finds
// and starts the show. The old list is freed before the search begins, so a search that is stopped
// or finds nothing does not bring it back.
void Diashowfindausfuehren(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, SInt32 start, bool nureinvolume) {
    abgebrochen = false;
    if (!G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    const Slideshowsettingsrec& e = *G_slideshowsettingsptr;
    constexpr OSType kJeder = FourCC("****");

    Diashowsuche suche;
    // Both 0 and "****" mean any type; the creator follows the same rule.
    suche.typfilter = p.Slideshowtyp != kJeder && p.Slideshowtyp != 0;
    suche.typ = p.Slideshowtyp;
    suche.erzeugerfilter = p.Slideshowcreator != kJeder && p.Slideshowcreator != 0;
    suche.erzeuger = p.Slideshowcreator;
    // The stored text is Mac Roman, while the walk compares names in UTF-16, so it is converted
    // before the upper-casing.
    suche.suchtext = Diashowsuchtextgross(pv::text::MacRomanToUtf16(G_prefstrptr->str[kPrefstrDiashowsuche].view()));
    suche.labelwahl = e.Suchlabel;
    suche.originals = e.Originalszulassen != 0;
    suche.thumbs = e.Thumbszulassen != 0;
    suche.nureinvolume = nureinvolume;
    suche.sortierart = std::clamp<SInt32>(e.Sortierart, 0, 3);
    suche.ordnergruppieren = e.Ordnergruppieren;
    suche.grenze = pv::slideshow::SearchLimit();

    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    Dateinamenfeld feld;
    if (!Dateinamenfeldanlegen(feld, 0)) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return;
    }
    suche.prozent =
        Infodialogzeichnen(diasuche::kStoptitel, diasuche::Meldung(diasuche::kSuchtitel), Str255(), kProzentmodusnormal);
    Musterbalkenzeichnen(suche.prozent);
    Mausformsetzen(diasuche::kCursorUhr);
    Diashowordnerdurchsuchen(volume, ordnerid, suche, feld);

    // The found entries, in their sorted order, become the file list.
    G_anfdateiptr = Dateinamenfeldverketten(feld);
    // Holds the index of the last entry, not the count: five files give 4, none gives -1.
    G_dateianz = feld.anzahl - 1;
    // No entry is current until the show takes the list.
    G_aktdatei = -1;
    // Only the array goes; its entries live on in the chained list, so the chaining has to come
    // first.
    Dateinamenfeldfreigeben(feld);
    // The dialog closes and the arrow cursor returns before any alert is shown.
    Infodialogloeschen(suche.prozent);
    Mausformsetzen(diasuche::kCursorPfeil);

    abgebrochen = suche.abgebrochen;
    // Reaching the limit is only announced; the show still starts with the files found so far.
    if (suche.grenzeerreicht) {
        const Str255 grenze(std::to_string(suche.grenze));
        ALRTOK(diasuche::kGrenzemeldung, grenze, grenze, 0);
    }
    // A stopped search shows nothing; what it found stays the file list.
    if (abgebrochen) return;
    if (!G_anfdateiptr) {
        ALRTOK(diasuche::kNichtsgefunden, Str255(), Str255(), 0);
        return;
    }
    // The start position is raised to at least 1 here, but not compared with the number of files
    // found.
    Slideshowstarten(true, std::max<SInt32>(start, 1), false, true);
}
