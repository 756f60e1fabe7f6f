/*
 * Turns the files of a folder into the browser's entry records. Browsercatalog is the centre: it
 * resolves the folder, rebuilds the global ignore lists, has Eintragerzeugen make a record for
 * each name, filters it, and hands what is left to an Einsortierer, whose Abschliessen is called
 * after the last insertion. Getfilesindir applies similar filters to count items without making
 * records. Records are chained through Naechster and hold a CFString and possibly a handle, so
 * they are freed with Browsernameptrloeschen. Dates are kept as local-time seconds since 1904 and
 * converted by Unixzeitnach1904 and Zeit1904nachunix.
 */
#include "browser/BrowserEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "bridges/PrvControls.h"
#include "browser/BrowserRedraw.h"
#include "browser/DropList.h"
#include "browser/EntrySorting.h"
#include "browser/FolderHistory.h"
#include "browser/PreviewStore.h"
#include "browser/StoredPreviews.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "foundation/TempFiles.h"
#include "foundation/Utilities.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/ExifInfo.h"
#include "records/Globals.h"

namespace {

// 66 years with 17 leap days lie between the starts of 1904 and 1970: 24107 days of 86400 seconds.
constexpr SInt64 kSeconds1904To1970 = 2082844800;
constexpr OSType kTypeApplication = 0x4150504C;  // 'APPL'
constexpr OSType kTypeWaff = 0x57414646;         // 'WAFF'
constexpr OSType kTypeMpeg = 0x4D504547;         // 'MPEG'
// Preference strings of the three ignore lists.
constexpr SInt16 kIgnorelist1String = 27, kIgnorelist2String = 59, kIgnorelist3String = 62;

const Parameterrec* EntriesSettings() { return G_origingParameterPtr; }

bool EntriesSetting(SInt32 Parameterrec::*field) {
    const Parameterrec* p = EntriesSettings();
    return p && p->*field != 0;
}

std::string EntriesUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(pv::text::MacRomanToUpper(static_cast<UInt8>(c)));
    return out;
}

std::string EntriesExtension(std::string_view name) {
    // The last dot counts: "a.tar.gz" gives "GZ". A name without a dot and one that ends in a dot
    // both give an empty text.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string();
    return EntriesUpper(name.substr(dot + 1));
}

bool EntriesInList(const Ignorelistrec& list, const std::string& extension) {
    // The bound keeps a too large count from reading past the array. The comparison is exact and
    // callers pass upper-case extensions, so a lower-case list word would not match.
    for (SInt32 i = 0; i < std::min(list.anz, kIgnorelistMax); ++i)
        if (list.wort[i].view() == extension) return true;
    return false;
}

void EntriesReleaseName(Browserdateirec& e) {
    if (e.Namecfstring) CFRelease(e.Namecfstring);
    e.Namecfstring = nullptr;
}

void EntriesSetUnicodeName(Browserdateirec& e, const std::string& diskName) {
    const std::u16string u = pv::files::DiskNameToUnicode(diskName);
    e.Unicodename = HFSUniStr255{};
    // HFSUniStr255 holds 255 UTF-16 units; a longer name is cut, and the CFString below is built
    // from the cut copy so that both agree.
    e.Unicodename.length = static_cast<UInt16>(std::min<std::size_t>(u.size(), 255));
    std::copy(u.begin(), u.begin() + e.Unicodename.length, e.Unicodename.unicode);
    e.Unicodenamegueltig = 1;
    EntriesReleaseName(e);
    e.Namecfstring = CFStringCreateWithCharacters(kCFAllocatorDefault, e.Unicodename.unicode, e.Unicodename.length);
}

SInt64 EntriesDate(const UTCDateTime& d) {
    // Zero means no date and must stay zero; converted, it would look like a real moment, and
    // Eintragerzeugen tests for it.
    if (d.highSeconds == 0 && d.lowSeconds == 0) return 0;
    return pv::browser::Unixzeitnach1904(pv::files::UTCDateTimeToUnix(d));
}

// The year of a date in seconds since 1904 (local time).
int EntriesYear(SInt64 seconds) {
    const std::time_t t = pv::browser::Zeit1904nachunix(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_year + 1900;
}

// "YYYY:MM:DD HH:MM:SS" as a local moment; false for any other text.
bool EntriesExifMoment(const char* text, std::time_t& moment) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6) return false;
    // An all-zero date fails at the year; second 60 is let through for a leap second.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
    std::tm local{};
    local.tm_year = y - 1900;
    local.tm_mon = mo - 1;
    local.tm_mday = d;
    local.tm_hour = h;
    local.tm_min = mi;
    local.tm_sec = s;
    // -1 leaves it to mktime to find out whether summer time holds at that moment.
    local.tm_isdst = -1;
    moment = std::mktime(&local);
    return moment != std::time_t(-1);
}

// The EXIF date of the file (DateTimeOriginal, else DateTimeDigitized, else
// DateTime) written as its creation and modification date, on disk and into
// the entry. A file without a readable EXIF date keeps its dates.
void EntriesCorrectDates(Browserdateirec& e, const FSSpec& spec) {
    ExifInfo* info = nullptr;
    ExifReadFromFile(spec, info);
    if (!info) return;
    char text[64] = {0};
    bool found = false;
    for (UInt16 tag : {UInt16(36867), UInt16(36868)})
        if (!found && ExifGetTagString(info, kExifIfdExif, tag, text)) found = true;
    if (!found && ExifGetTagString(info, 0, 306, text)) found = true;
    ExifDisposeInfo(info);
    std::time_t moment = 0;
    if (!found || !EntriesExifMoment(text, moment)) return;
    FSRef ref;
    if (FSpMakeFSRef(&spec, &ref) != noErr) return;
    FSCatalogInfo cat{};
    cat.createDate = pv::files::UnixToUTCDateTime(moment);
    cat.contentModDate = cat.createDate;
    // The entry takes the new dates only after the disk has, so a failed write leaves it with its
    // old ones.
    if (FSSetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoContentMod, &cat) != noErr) return;
    e.Erstelldatum = e.Aenderungsdatum = pv::browser::Unixzeitnach1904(moment);
}

// A camcorder MOD file: "JVC" within its first 80 bytes.
bool EntriesCamcorderFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char head[80];
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    for (ssize_t i = 0; i + 3 < n; ++i)
        if (head[i] == 'J' && head[i + 1] == 'V' && head[i + 2] == 'C') return true;
    return false;
}

// The mount point of the file system that holds the folder.
std::string EntriesMountRoot(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::string();
    std::string here = folder;
    // Climbs while the parent is on the same device. With a card mounted at /media/card,
    // "/media/card/DCIM/100" ends at "/media/card", since /media has another device number. The
    // path must be absolute, as the climb relies on reaching "/".
    while (here != "/") {
        std::string parent = here.substr(0, here.find_last_of('/'));
        if (parent.empty()) parent = "/";
        struct stat ps {};
        if (::stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev) break;
        here = parent;
    }
    return here;
}

bool EntriesNameHidden(std::string_view name, bool percentRule, bool tildeRule) {
    if (!name.empty() && name.front() == '.') return true;
    if (percentRule && !name.empty() && name.front() == '%') return true;
    if (tildeRule && !name.empty() && name.back() == '~') return true;
    return false;
}

// The names of a folder in catalog order, without the sidecars.
bool EntriesListFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (!std::strcmp(n, ".") || !std::strcmp(n, "..") || !std::strncmp(n, "._", 2)) continue;
        names.emplace_back(n);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

std::string EntriesJoin(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

namespace pv::browser {

SInt64 Unixzeitnach1904(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    // Adding the zone's offset yields local wall-clock seconds: moment 0 in a zone one hour ahead
    // of UTC becomes 2082844800 + 3600 = 2082848400.
    return SInt64(t) + SInt64(local.tm_gmtoff) + kSeconds1904To1970;
}

std::time_t Zeit1904nachunix(SInt64 seconds) {
    // The offset to take off depends on the moment sought. The first guess reads the local seconds
    // as UTC; corrected by its offset, it is close enough to look up the offset that really
    // applies, which matters near a change to or from summer time.
    std::time_t guess = std::time_t(seconds - kSeconds1904To1970);
    std::tm local{};
    localtime_r(&guess, &local);
    guess -= local.tm_gmtoff;
    localtime_r(&guess, &local);
    return std::time_t(seconds - kSeconds1904To1970 - local.tm_gmtoff);
}

std::string Eintragsendung(const Browserdateirec& entry) { return EntriesExtension(entry.Dateiname.view()); }

FSSpec Eintragsdatei(const Browserdateirec& entry) {
    FSSpec spec{};
    spec.vRefNum = entry.Volumenummer;
    spec.parID = entry.Elternordnerid;
    spec.name = entry.Dateiname;
    return spec;
}

// The path of the folder that holds the entry, not of the entry itself; empty when the id does not
// resolve.
std::string Eintragspfad(const Browserdateirec& entry) {
    std::string path;
    if (pv::files::DirIDToPath(entry.Elternordnerid, path) != noErr) return std::string();
    return path;
}

// Builds the record for one path, or returns nullptr when the item cannot be read or is an alias
// without a target. Eintragsart is 0 for a file, 1 for a folder and 2 for an application; the last
// two also get Keinbild. The caller owns the result and frees it with Browsernameptrloeschen.
// finderFlags, if given, is written once the catalog data are read, so it may be set even when
// nullptr comes back.
Browserdateirec* Eintragerzeugen(const std::string& path, UInt16* finderFlags) {
    struct stat lst {};
    if (pv::files::StatNoFollow(path, lst) != 0) return nullptr;
    const bool link = S_ISLNK(lst.st_mode);
    FSCatalogInfo cat{};
    FSSpec spec{};
    const FSCatalogInfoBitmap which = kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoContentMod |
                                      kFSCatInfoFinderInfo | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes;
    if (pv::files::PathGetCatalogInfo(path, which, &cat, &spec) != noErr) return nullptr;
    auto e = std::make_unique<Browserdateirec>();
    const FileInfo fi = GetCatalogFileInfo(cat);
    if (finderFlags) *finderFlags = fi.finderFlags;
    e->Dateiname = spec.name;
    e->Volumenummer = spec.vRefNum;
    e->Elternordnerid = spec.parID;
    EntriesSetUnicodeName(*e, path.substr(path.find_last_of('/') + 1));
    e->Dateityp = fi.fileType;
    e->Erzeuger = fi.fileCreator;
    e->Datengroesse = cat.dataLogicalSize;
    e->Ressourcengroesse = cat.rsrcLogicalSize;
    e->Erstelldatum = EntriesDate(cat.createDate);
    e->Aenderungsdatum = EntriesDate(cat.contentModDate);
    if (e->Erstelldatum == 0) e->Erstelldatum = e->Aenderungsdatum;
    e->Aliasflag = (link || (fi.finderFlags & kIsAlias)) ? 1 : 0;
    // The colour label sits in bits 1 to 3 of the Finder flags: flags of 0x0C give label 6.
    e->Etikett = static_cast<UInt8>((fi.finderFlags & kColor) >> 1);
    e->Gesperrt = (cat.nodeFlags & kFSNodeLockedMask) ? 1 : 0;
    const bool folder = (cat.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    // The lock of a file is its missing write permission.
    if (!folder && !link && (lst.st_mode & S_IWUSR) == 0) e->Gesperrt = 1;
    if (e->Aliasflag) {
        // Only symbolic links resolve here; a Finder alias record has no
        // target on this system, and a dangling link is dropped.
        struct stat target {};
        if (!link || ::stat(path.c_str(), &target) != 0) {
            // The unique_ptr would delete the record alone; the name string it holds has to be
            // released too.
            Browserdateirec* dropped = e.release();
            Browsernameptrloeschen(dropped);
            return nullptr;
        }
        // A link to a folder returns early: it gets neither the Eigeneordnerid nor the Dateianzahl
        // of -1 that a real folder gets below.
        if (S_ISDIR(target.st_mode)) {
            e->Eintragsart = 1;
            e->Keinbild = 1;
            return e.release();
        }
        char* resolved = ::realpath(path.c_str(), nullptr);
        FSSpec targetSpec{};
        const bool known = resolved && pv::files::PathToSpec(resolved, targetSpec) == noErr;
        std::free(resolved);
        if (known) {
            e->Aliasname = targetSpec.name;
            e->Aliaszielordner = targetSpec.parID;
            e->Aliaszielvolume = targetSpec.vRefNum;
            FInfo tinfo;
            if (FSpGetFInfo(&targetSpec, &tinfo) == noErr) {
                // Type and creator come from the target, so a link to an application counts as an
                // application. Sizes and dates stay those read for the given path.
                e->Dateityp = tinfo.fdType;
                e->Erzeuger = tinfo.fdCreator;
            }
        }
        e->Eintragsart = e->Dateityp == kTypeApplication ? 2 : 0;
        e->Keinbild = e->Eintragsart == 2 ? 1 : 0;
        return e.release();
    }
    if (folder) {
        e->Eintragsart = 1;
        e->Keinbild = 1;
        SInt32 own = 0;
        if (pv::files::PathToDirID(path, own) == noErr) e->Eigeneordnerid = own;
        e->Dateianzahl = -1;
    } else if (e->Dateityp == kTypeApplication) {
        e->Eintragsart = 2;
        e->Keinbild = 1;
    }
    return e.release();
}

}  // namespace pv::browser

namespace {
// In ticks of a sixtieth of a second, so the bar waits one second.
SInt64 g_catalogProgressDelay = 60;
SInt32 g_lastCatalogProgress = -1;

// The progress of a long folder scan in the window's status line.
class Scanfortschritt {
public:
    Scanfortschritt(Browserrec* browser, std::size_t gesamt)
        : browser_(browser), gesamt_(gesamt), anfang_(TickCount()) {
        g_lastCatalogProgress = -1;
    }
    ~Scanfortschritt() {
        if (!balken_) return;
        DisposeControl(balken_);
        Rect statuszeile{};
        Erasestatusline(browser_, statuszeile);
        Mausformsetzen(kMausformPfeil);
    }
    // After item `zaehler` (from 1): the clock is looked at every 10 items.
    void Schritt(std::size_t zaehler) {
        if (zaehler % 10 != 0 || gesamt_ == 0 || !browser_->Browserfenster) return;
        if (!balken_) {
            if (SInt64(TickCount() - anfang_) <= g_catalogProgressDelay) return;
            Mausformsetzen(kMausformUhr);
            Rect statuszeile{};
            Erasestatusline(browser_, statuszeile);
            const Rect r{SInt16(statuszeile.top + 1), SInt16(statuszeile.left + 5), SInt16(statuszeile.top + 15),
                         SInt16(statuszeile.left + 105)};
            if (CreateProgressBarControl(browser_->Browserfenster, &r, 0, 0, 100, false, &balken_) != noErr) {
                balken_ = nullptr;
                return;
            }
        }
        // Whole percent, rounded down: item 250 of 1999 gives 12.
        const SInt32 prozent = SInt32(std::min<std::size_t>(100, zaehler * 100 / gesamt_));
        SetControl32BitValue(balken_, prozent);
        g_lastCatalogProgress = std::max(g_lastCatalogProgress, prozent);
        // The scan handles no events, so the bar is pushed to the screen here to be seen while the
        // scan runs.
        PrvFlushWindow(browser_->Browserfenster);
    }

private:
    Browserrec* browser_;
    std::size_t gesamt_;
    UInt32 anfang_;
    ControlRef balken_ = nullptr;
};
}  // namespace

namespace pv::browser::detail {
void SetCatalogProgressDelay(SInt64 ticks) { g_catalogProgressDelay = ticks; }
SInt32 LastCatalogProgress() { return g_lastCatalogProgress; }
}  // namespace pv::browser::detail

// When the folder id does not resolve, the name list stays empty and the function still runs to
// its end, with the browser set to that id and no new entries inserted. deleteStore also has
// Browsertemploeschen called before the scan.
void Browsercatalog(SInt16 volume, SInt32 dirID, Browserrec* browser, bool deleteStore) {
    if (!browser) return;
    Verlaufergaenzen(browser, volume, dirID);
    browser->Ordnervol = volume;
    browser->Ordnerid = dirID;
    std::string folder;
    const bool known = pv::files::DirIDToPath(dirID, folder) == noErr;
    browser->Dcimvolume = false;
    if (known) {
        struct stat st {};
        const std::string root = EntriesMountRoot(folder);
        // DCIM is the folder in which cameras keep their pictures; it is looked for at the mount
        // point, however deep the shown folder lies.
        browser->Dcimvolume = !root.empty() && ::stat(EntriesJoin(root, "DCIM").c_str(), &st) == 0;
    }
    browser->Suchergebnisanzeige = false;
    browser->Albumanzeige = false;
    const Prefstrrec* strings = G_prefstrptr;
    Ignorelisteaufbauen(strings ? strings->str[kIgnorelist1String] : Str255(), G_ignorelistrec);
    Ignorelisteaufbauen(strings ? strings->str[kIgnorelist2String] : Str255(), G_ignorelist2rec);
    Ignorelisteaufbauen(strings ? strings->str[kIgnorelist3String] : Str255(), G_ignorelist3rec);
    if (deleteStore) Browsertemploeschen(browser);
    browser->Volumegesperrt = false;
    struct statvfs vfs {};
    if (known && ::statvfs(folder.c_str(), &vfs) == 0) browser->Volumegesperrt = (vfs.f_flag & ST_RDONLY) != 0;
    browser->Eintraganzahl = 0;

    // One listing for the names and their sidecars, the folder resolved once.
    std::optional<pv::files::FolderScan> scan;
    std::vector<std::string> listed;
    const std::vector<std::string>* list = &listed;
    if (known) {
        scan.emplace(folder, true);
        if (scan->ok()) list = &scan->names();
        else EntriesListFolder(folder, listed);
    }
    const std::vector<std::string>& names = *list;
    const bool showHidden = EntriesSetting(&Parameterrec::Browsershowhiddenfiles);
    const bool percentRule = EntriesSetting(&Parameterrec::Browserfilewithpercentisinvisible);
    const bool tildeRule = EntriesSetting(&Parameterrec::Browserfilewithtildeisinvisible);
    const bool correctDates = EntriesSetting(&Parameterrec::Browsercorrectbaddates);
    const SInt32 limitYear = EntriesSettings() ? EntriesSettings()->Browsercorrectbeforeyear : 0;

    pv::browser::Einsortierer sorter(browser);
    Scanfortschritt fortschritt(browser, names.size());
    std::size_t zaehler = 0;
    for (const std::string& name : names) {
        fortschritt.Schritt(++zaehler);
        const std::string path = EntriesJoin(folder, name);
        UInt16 flags = 0;
        Browserdateirec* e = pv::browser::Eintragerzeugen(path, &flags);
        if (!e) continue;  // an alias that does not resolve, or an item gone meanwhile
        const FSSpec own{e->Volumenummer, e->Elternordnerid, e->Dateiname};
        bool invisible = (flags & kIsInvisible) != 0;
        bool shown = true;
        const std::string ext = EntriesExtension(e->Dateiname.view());
        // Folders skip the extension rules, so a folder named "set.xmp" is not hidden by them.
        if (e->Eintragsart == 0 || e->Eintragsart == 2) {
            if (ext == "XMP" || ext == "KML" || ext == "KMZ" || ext == "INF") shown = false;
            if (!browser->Rawanzeigen && Extensionindicatesadcrawfile(Str255(ext))) shown = false;
            if (EntriesInList(G_ignorelistrec, ext)) shown = false;
            // The second list hides nothing; it sets Keinbild and the entry stays listed.
            if (EntriesInList(G_ignorelist2rec, ext)) e->Keinbild = 1;
            // The third list works the other way round: once it has words, an extension outside it
            // is hidden. With JPG alone in it, "a.png" goes.
            if (G_ignorelist3rec.anz > 0 && !EntriesInList(G_ignorelist3rec, ext)) shown = false;
            // A camcorder MOD file holds MPEG: listed as a movie under its own
            // name; the file is not renamed.
            if (ext == "MOD" && e->Eintragsart == 0 && EntriesCamcorderFile(path)) e->Dateityp = kTypeMpeg;
        }
        if (e->Dateityp == kTypeWaff) shown = false;
        if (EntriesNameHidden(name, percentRule, tildeRule)) invisible = true;
        // Comes last so that it overrides the Finder flag and the name rules alike; `shown` and
        // the special names below can still hide an entry.
        if (showHidden) invisible = false;
        const std::string_view mac = e->Dateiname.view();
        const bool special = mac == "Trash" || mac == "Desktop Folder" || mac == "Temporary Items";
        if (invisible || special || !shown) {
            // The entry belongs to this loop until the sorter gets it, so a dropped one is freed
            // here.
            Browsernameptrloeschen(e);
            continue;
        }
        // Dates are corrected before the insertion, so the sorter gets the final values. With a
        // limit of 1995, a JPEG dated 1970 is looked at and one with both dates in 1995 is not.
        if (e->Eintragsart == 0 && correctDates && (ext == "JPG" || ext == "JPEG") &&
            (EntriesYear(e->Erstelldatum) < limitYear || EntriesYear(e->Aenderungsdatum) < limitYear))
            EntriesCorrectDates(*e, own);
        // The rating is read for these two sort orders only, which spares the other scans a
        // metadata read per file; the label is not used.
        if (e->Eintragsart == 0 && (browser->Sortierart == 7 || browser->Sortierart == 8)) {
            SInt32 rating = 0, label = 0;
            ReadXMPRatingAndLabel(own, rating, label);
            e->Bewertung = rating;
        }
        sorter.Einfuegen(e, false);
    }
    // `names` may refer into the scan, so it can be released only after the loop.
    scan.reset();
    sorter.Abschliessen();
    Refreshdropindexes(browser);
    browser->Letztekatalogzeit = browser->Letztepruefzeit = pv::temp::TickCount();
    browser->Sortierzeit = browser->Letztekatalogzeit;
}

// Counts a folder's items, subfolders included, without making records. Unlike Browsercatalog it
// works on local ignore lists, leaving the global ones as the last scan built them, and unless
// hidden files are shown it applies the '%' and '~' rules whatever their settings say. An
// unreadable folder counts as 0.
SInt32 Getfilesindir(SInt32 dirID, SInt16 volume) {
    (void)volume;
    std::string folder;
    if (pv::files::DirIDToPath(dirID, folder) != noErr) return 0;
    std::vector<std::string> names;
    if (!EntriesListFolder(folder, names)) return 0;
    const Prefstrrec* strings = G_prefstrptr;
    Ignorelistrec list1, list3;
    Ignorelisteaufbauen(strings ? strings->str[kIgnorelist1String] : Str255(), list1);
    Ignorelisteaufbauen(strings ? strings->str[kIgnorelist3String] : Str255(), list3);
    const bool showHidden = EntriesSetting(&Parameterrec::Browsershowhiddenfiles);
    SInt32 count = 0;
    for (const std::string& name : names) {
        const std::string path = EntriesJoin(folder, name);
        struct stat st {};
        // stat follows links, so a link to a folder counts as a folder; lstat steps in for a
        // dangling link, which is then treated as a file.
        if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
        if (!showHidden) {
            if (EntriesNameHidden(name, true, true)) continue;
            FSSpec spec{};
            FInfo finfo{};
            if (pv::files::PathToSpec(path, spec) == noErr && FSpGetFInfo(&spec, &finfo) == noErr &&
                (finfo.fdFlags & kIsInvisible))
                continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            std::string mac;
            if (pv::files::DiskNameToMac(name, mac, 255) != noErr) mac = name;
            const std::string ext = EntriesExtension(mac);
            if (EntriesInList(list1, ext)) continue;
            if (list3.anz > 0 && !EntriesInList(list3, ext)) continue;
        }
        ++count;
    }
    return count;
}

// Index 0 is the first entry; past the end the walk stops at null. Each call walks from the head,
// so a loop over all indexes costs quadratic time.
Browserdateirec* Browserdateiptrmitindexholen(Browserrec* browser, SInt32 index) {
    if (!browser || index < 0) return nullptr;
    Browserdateirec* e = browser->Dateieintraege;
    for (SInt32 i = 0; e && i < index; ++i) e = e->Naechster;
    return e;
}

bool Browserdateinamevorhanden(Browserrec* browser, const Str255& name) {
    if (!browser) return false;
    CFStringRef wanted = CFStringCreateWithPascalString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
    bool found = false;
    for (Browserdateirec* e = browser->Dateieintraege; e && !found; e = e->Naechster) {
        CFStringRef own = CFStringCreateWithPascalString(kCFAllocatorDefault, Str255(e->Dateiname), kCFStringEncodingMacRoman);
        // Case and accents are ignored, so "Élan" matches "elan". Should a CFString not be
        // created, the upper-cased names are compared and accents count.
        if (wanted && own)
            found = CFStringCompare(wanted, own, kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive) ==
                    kCFCompareEqualTo;
        else
            found = EntriesUpper(e->Dateiname.view()) == EntriesUpper(name.view());
        if (own) CFRelease(own);
    }
    if (wanted) CFRelease(wanted);
    return found;
}

// Answers kind with the same codes as Eintragsart, and writes it only on success. For a folder
// spec.parID is changed to the folder's own id, so afterwards spec no longer names the folder
// within its parent. The link itself is examined, not its target, so a symbolic link to a folder
// does not get kind 1.
OSErr Dateinfoholen(FSSpec& spec, SInt32& kind, bool& isAlias) {
    std::string path;
    OSErr err = pv::files::SpecToPath(spec, path);
    if (err != noErr) return err;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) != 0) return fnfErr;
    FInfo finfo{};
    const bool folder = S_ISDIR(lst.st_mode);
    if (!folder && (err = FSpGetFInfo(&spec, &finfo)) != noErr) return err;
    isAlias = S_ISLNK(lst.st_mode) || (finfo.fdFlags & kIsAlias) != 0;
    if (folder) {
        SInt32 own = 0;
        if ((err = pv::files::PathToDirID(path, own)) != noErr) return err;
        kind = 1;
        spec.parID = own;
    } else {
        kind = finfo.fdType == kTypeApplication ? 2 : 0;
    }
    return noErr;
}

// Frees one record with its string and handle and nulls the caller's pointer. It does not unlink
// the record: the caller must save Naechster first and keep the chain intact.
void Browsernameptrloeschen(Browserdateirec*& entry) {
    if (!entry) return;
    EntriesReleaseName(*entry);
    if (entry->Zusatzhandle) DisposeHandle(entry->Zusatzhandle);
    delete entry;
    entry = nullptr;
}

void Browserlisteloeschen(Browserdateirec*& head, SInt32& count) {
    while (head) {
        // Read before the record is freed; the call below also nulls head.
        Browserdateirec* next = head->Naechster;
        Browsernameptrloeschen(head);
        head = next;
    }
    count = 0;
}

// The name test of the file kinds: `text` (upper case) anywhere in the
// upper-cased name; diacritical marks are kept.
bool Nameenthalten(const Str255& name, const Str255& text) {
    // `text` is not converted, so one with lower-case letters finds nothing: "MOD" is found in
    // "Clip.mod", "mod" is not.
    return EntriesUpper(name.view()).find(text.view()) != std::string::npos;
}
