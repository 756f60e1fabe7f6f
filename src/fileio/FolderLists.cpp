/*
 * Reads folders of pictures into a sorted list of file entries, and collects the ids of subfolders
 * into a memory block for catalog printing. A reading copies the linked list into a pointer array,
 * walks the folder and its subfolders, puts each accepted file at its sorted place and links the
 * array back into a list. The array is only a working form: the entries themselves are owned by
 * the list and freed through it. Stop is signalled by one shared flag that ends the walk at each
 * level, while the open folders' real paths keep links and aliases from leading it in circles. The
 * sorted insert relies on the entries already present being in the same order, so sort kind,
 * grouping and direction must match those the list was built with.
 */
#include "fileio/FolderLists.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvNames.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/OpenFormatPopup.h"
#include "records/Globals.h"

Dateinamenrec* G_anfdateiptr = nullptr;
SInt32 G_aktdatei = -1;
// Holds the index of the last entry, not the number of entries: -1 for an empty list, 4 for five
// files.
SInt32 G_dateianz = -1;

namespace {

// The slide-show settings' folder-reading switches (through the document
// services); their defaults while no slide show is installed.
Ordnerleseschalter Slideshowschalter() {
    // The service pointer is empty while nothing has installed it, so it is tested before the
    // call.
    auto f = pv::services::Documents().Slideshowordnerleseschalter;
    return f ? f() : Ordnerleseschalter{};
}

constexpr SInt16 kTextOrdnerlesen = 144;  // program string: "reading the folder" progress text
constexpr SInt16 kStoptitel = 1;
constexpr SInt16 kCursorUhr = 4;
constexpr SInt32 kKreiselintervall = 20;   // items between two polls of the Stop button
constexpr SInt32 kTextintervall = 10;      // entries between two progress texts
// A longer path makes FSRefMakePath fail; the folder's entries then carry no path and grouping
// falls back to folder numbers.
constexpr std::size_t kPfadpuffer = 2048;

// The array reference admits only literals of exactly four characters plus the NUL; another length
// does not compile.
bool IstTyp(OSType typ, const char (&code)[5]) { return typ == FourCC(code); }

// Takes the code's bytes from the highest down, so the result does not depend on the machine's
// byte order: 0x4A504547 gives "JPEG".
std::string TypAlsText(OSType typ) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char((typ >> (24 - 8 * i)) & 0xFF);
    return s;
}

SInt16 Formatwahl() { return pv::prefs::Settings().Openformatselection; }

// ---- Entries

Dateinamenrec* NeuerEintrag() {
    // The block comes from the Memory Manager and the object is constructed in place, so an entry
    // must go back through EintragFreigeben and never through delete.
    Ptr block = NewPtrClear(sizeof(Dateinamenrec));
    if (!block) return nullptr;
    return new (block) Dateinamenrec{};
}

// Gives up what the entry owns: the relative-folder handle and its references to the name and
// folder-path strings. Unlinking is left to the caller, who must have read Naechster beforehand.
void EintragFreigeben(Dateinamenrec* e) {
    if (e->Relativerordner) DisposeHandle(e->Relativerordner);
    PrvCFRelease(&e->Namensobjekt);
    PrvCFRelease(&e->Ordnerpfad);
    e->~Dateinamenrec();
    DisposePtr(reinterpret_cast<Ptr>(e));
}

// Copies the first n entry pointers of `von` into a new array of `kapazitaet`.
bool FeldUmkopieren(Dateinamenfeld& feld, SInt32 kapazitaet) {
    // The byte size is worked out in 64 bits because a Size must hold it; with 8-byte pointers the
    // largest capacity accepted is 268435455.
    if (kapazitaet <= 0 || SInt64(kapazitaet) * SInt64(sizeof(Dateinamenrec*)) > 0x7FFFFFFF) return false;
    Ptr block = NewPtrClear(Size(kapazitaet) * Size(sizeof(Dateinamenrec*)));
    // A failure up to here leaves the old array and its capacity untouched, so the caller can
    // carry on with what it has.
    if (!block) return false;
    auto* neu = reinterpret_cast<Dateinamenrec**>(block);
    if (feld.eintraege && feld.anzahl > 0)
        std::memcpy(neu, feld.eintraege, std::size_t(feld.anzahl) * sizeof(Dateinamenrec*));
    // Only the pointer array is replaced; the entries stay where they are, and pointers to them
    // remain valid.
    if (feld.eintraege) DisposePtr(reinterpret_cast<Ptr>(feld.eintraege));
    feld.eintraege = neu;
    feld.kapazitaet = kapazitaet;
    return true;
}

// Three-way comparison giving -1, 0 or 1.
template <typename T>
SInt32 Vergleich(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The place of a new entry in the sorted array: a bisecting probe, then a
// short walk to the exact place. Among equal keys the new entry goes before
// the equal entry at which the walk stops.
SInt32 Einfuegestelle(const Dateinamenfeld& feld, const Dateinamenrec& neu, SInt32 sortierart,
                      SInt32 ordnergruppieren, bool aufsteigend) {
    const SInt32 n = feld.anzahl;
    if (n == 0) return 0;
    auto groesser = [&](SInt32 i) {
        return Dateinamenvergleichen(neu, *feld.eintraege[i], sortierart, ordnergruppieren, aufsteigend) > 0;
    };
    auto kleiner = [&](SInt32 i) {
        return Dateinamenvergleichen(neu, *feld.eintraege[i], sortierart, ordnergruppieren, aufsteigend) < 0;
    };
    // Worked example, ascending, keys 10 to 80 in tens and a new 55: the probe starts at index 4
    // (50), steps up by 2 to 6 (70) and down by 1 to 5 (60). The walk then goes back to 4, finds
    // 55 greater than 50 and answers 5, between 50 and 60.
    SInt32 i = n / 2;
    SInt32 schritt = n / 2;
    while (schritt > 1) {
        schritt /= 2;
        i = groesser(i) ? i + schritt : i - schritt;
        // A step may leave the array at either end, and the next comparison reads the entry at i.
        i = std::clamp<SInt32>(i, 0, n - 1);
    }
    if (groesser(i)) {
        while (i < n && groesser(i)) ++i;
    } else {
        while (i > 0 && kleiner(i)) --i;
        // The backward walk stops at an entry that is not greater than the new one, or at index 0;
        // if that entry is smaller, the new one belongs behind it.
        if (groesser(i)) ++i;
    }
    return i;
}

// Appends the last index in brackets to the program string, so at index 20 the text ends in "(20)"
// although 21 entries are listed.
void Fortschrittstext(Prozentdialogrec* prozent, SInt32 letzterindex) {
    Str255 text;
    Stringholen(kTextOrdnerlesen, text);
    text.append('(');
    text.append(std::to_string(letzterindex));
    text.append(')');
    Infotitelausgeben(prozent, text);
}

// ---- Folder walking

struct Lesekontext {
    Ordnerleseoptionen optionen;
    Ordnerleseschalter schalter;
    SInt16 formatwahl = 1;
    Prozentdialogrec* prozent = nullptr;
    SInt32* letzterindex = nullptr;
    SInt32* ordnerzaehler = nullptr;
    Dateinamenfeld* feld = nullptr;
    bool* abgebrochen = nullptr;
    SInt32 gezaehlt = 0;
    // The real paths of the folders being read, outermost first: a folder
    // reached again through a link or an alias is not read a second time
    // inside itself.
    std::vector<std::string> offeneordner;
};

// Resolves symbolic links so that one folder reached by two ways gives the same text. When
// realpath fails the unresolved path is used; the result is empty only if the reference has no
// path.
std::string EchterPfad(const FSRef& ref) {
    std::string pfad;
    if (pv::files::RefToPath(ref, pfad) != noErr) return {};
    char echt[PATH_MAX];
    return realpath(pfad.c_str(), echt) ? std::string(echt) : pfad;
}

// The folder's reference and its real path; false when it cannot be had.
bool OrdnerFinden(SInt16 volume, SInt32 ordnerid, FSRef& ref, std::string& echt) {
    FSSpec ordner;
    // An empty name together with a directory id denotes the folder itself.
    OSErr err = FSMakeFSSpec(volume, ordnerid, Str255(), &ordner);
    if (err == noErr) err = FSpMakeFSRef(&ordner, &ref);
    if (err != noErr) return false;
    echt = EchterPfad(ref);
    return true;
}

bool SchonOffen(const std::vector<std::string>& offeneordner, const std::string& echt) {
    return std::find(offeneordner.begin(), offeneordner.end(), echt) != offeneordner.end();
}

// Whether the folder is one of those being read (a link or an alias that
// leads back up): it is then neither counted nor read again.
bool ImKreis(const std::vector<std::string>& offeneordner, SInt16 volume, SInt32 ordnerid) {
    // A folder that cannot be found counts as not in a circle; the reading that follows then meets
    // the error itself.
    FSRef ref;
    std::string echt;
    return OrdnerFinden(volume, ordnerid, ref, echt) && SchonOffen(offeneordner, echt);
}

// The endings are compared byte for byte, which is why DateiNehmen gets the file's ending from
// Endunguppercaseholen first.
bool Ignoriert(const Str255& endung) {
    // The clamp keeps the loop inside the table whatever count the record holds.
    const SInt32 anzahl = std::clamp<SInt32>(G_ignorelistrec.anz, 0, kIgnorelistMax);
    for (SInt32 i = 0; i < anzahl; ++i)
        if (G_ignorelistrec.wort[i].view() == endung.view()) return true;
    return false;
}

// Hidden folders (a name beginning with "." or the invisible flag) hold the
// system's and other programs' own data, never the user's pictures.
bool VersteckterOrdner(const Str63& name, UInt16 finderflags) {
    // Index 0 of these strings is the length byte, so index 1 is the first character.
    return (!name.empty() && name[1] == '.') || (finderflags & kIsInvisible);
}

OSErr OrdnerLesen(Lesekontext& k, SInt16 volume, SInt32 ordnerid, SInt32 tiefe, const Str255& relativerordner);

// Decides whether a subfolder is entered, then reads it one level deeper. The result of that
// reading is dropped on purpose of the walk: an unreadable subfolder costs its own files but does
// not end the reading of its parent.
void UnterordnerLesen(Lesekontext& k, const Str63& name, SInt16 volume, SInt32 ordnerid, const FSRef* paketref,
                      SInt32 tiefe, const Str255& relativerordner) {
    // The top folder has depth 1, so a maximum of 1 reads no subfolder even with recursion on, and
    // a maximum of 3 reaches two levels below the top.
    if (!k.optionen.rekursiv || tiefe + 1 > k.optionen.maxtiefe) return;
    if (name == "Originals" && !k.schalter.originalszulassen) return;
    if (name == "Thumbs" && !k.schalter.thumbszulassen) return;
    // Bundles and applications look like folders in the catalog but are not opened. Callers
    // following an alias pass no reference, and the question is then not asked.
    if (paketref) {
        SInt32 programm = 0, paket = 0;
        OSType typ = 0, erzeuger = 0;
        PrvGetItemTypeCreator(*paketref, programm, paket, typ, erzeuger);
        if (programm || paket) return;
    }
    // Must come before the counter is raised, or a folder that is not read would use up a number.
    if (ImKreis(k.offeneordner, volume, ordnerid)) return;
    Str255 relativ;
    // Each level adds a colon and its name, so files in B inside A carry ":A:B", while files of
    // the top folder keep the text given by the caller.
    if (k.optionen.mitrelativemordner) {
        relativ = relativerordner;
        relativ.append(':');
        relativ.append(name);
    }
    ++*k.ordnerzaehler;
    OrdnerLesen(k, volume, ordnerid, tiefe + 1, relativ);
}

// Applies the filters to one file and hands it on for sorted insertion. The chosen format, hidden
// files and the ignore list are checked first; THM and XMP companions are left out even when the
// list does not name them.
void DateiNehmen(Lesekontext& k, const FSSpec& datei, const FSCatalogInfo& info, const HFSUniStr255& langername,
                 OSType typ, UInt16 finderflags, SInt32 ordnernummer, const Str255& relativerordner,
                 CFStringRef ordnerpfad) {
    const Str255 name(datei.name);
    if (!Dateinehmen(k.formatwahl, typ, name)) return;
    if (finderflags & kIsInvisible) return;
    if (!name.empty() && name[1] == '.') return;
    Str255 endung;
    Endunguppercaseholen(name, endung);
    if (Ignoriert(endung) || endung == "THM" || endung == "XMP") return;
    // The catalog gives UTC, while the entries keep seconds in Mac local time; both dates go
    // through the same conversion so that they stay comparable.
    const UInt32 erstellt = pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(info.createDate));
    const UInt32 geaendert = pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(info.contentModDate));
    Nameneinbasteln(datei, erstellt, geaendert, UInt32(info.dataLogicalSize), UInt32(info.rsrcLogicalSize),
                    k.optionen.sortierart, k.optionen.ordnergruppieren, relativerordner, true, ordnernummer,
                    k.prozent, *k.letzterindex, true, langername, *k.feld, ordnerpfad);
}

// Reads one folder level with a flat iterator and recurses through UnterordnerLesen. At the normal
// end the status is the iterator's "no more items" code, not noErr, so callers tell a stop by the
// flag and not by this result.
OSErr OrdnerLesen(Lesekontext& k, SInt16 volume, SInt32 ordnerid, SInt32 tiefe, const Str255& relativerordner) {
    FSSpec ordner;
    OSErr err = FSMakeFSSpec(volume, ordnerid, Str255(), &ordner);
    FSRef ordnerref;
    if (err == noErr) err = FSpMakeFSRef(&ordner, &ordnerref);
    if (err != noErr) return err;
    const std::string echt = EchterPfad(ordnerref);
    if (SchonOffen(k.offeneordner, echt)) return noErr;
    FSIterator iterator = nullptr;
    err = FSOpenIterator(&ordnerref, kFSIterateFlat, &iterator);
    if (err != noErr) return err;
    // From here on there must be no early return: the path string, the iterator and this stack
    // entry are all given back after the loop.
    k.offeneordner.push_back(echt);

    CFStringRef ordnerpfad = nullptr;
    // Only the comparison between folders uses the path, so it is made just when grouping is on.
    // One string serves the whole folder; each entry retains it, and the reference held here is
    // released after the loop.
    if (k.optionen.ordnergruppieren != 0) {
        UInt8 pfad[kPfadpuffer];
        if (FSRefMakePath(&ordnerref, pfad, kPfadpuffer) == noErr)
            ordnerpfad = CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(pfad),
                                                   kCFStringEncodingUTF8);
    }
    // Copied now because subfolders raise the shared counter while this folder is still being
    // read; files met after a subfolder must still get this folder's number.
    const SInt32 ordnernummer = *k.ordnerzaehler;
    constexpr FSCatalogInfoBitmap kGewuenscht = kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoCreateDate |
                                                 kFSCatInfoContentMod | kFSCatInfoFinderInfo |
                                                 kFSCatInfoDataSizes | kFSCatInfoRsrcSizes;

    OSErr status = noErr;
    while (status == noErr && !*k.abgebrochen) {
        ItemCount n = 0;
        FSCatalogInfo info;
        FSRef ref;
        FSSpec spec;
        HFSUniStr255 langername;
        status = FSGetCatalogInfoBulk(iterator, 1, &n, nullptr, kGewuenscht, &info, &ref, &spec, &langername);
        // The last item can arrive together with an end status, so the count decides whether there
        // is something to handle and the loop condition looks at the status afterwards.
        if (n == 0) continue;
        // The count runs on across subfolders, so many small folders are polled as regularly as
        // one large one.
        if (++k.gezaehlt % kKreiselintervall == 0)
            Musterkreiseln(k.prozent, *k.abgebrochen, true, false, EventRecord{});
        // An item whose name has no FSSpec form cannot be opened by the list's users.
        if (spec.vRefNum == 0) continue;

        const bool istordner = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        const UInt16 flags = istordner ? GetCatalogFolderInfo(info).finderFlags : GetCatalogFileInfo(info).finderFlags;
        if (flags & kIsAlias) {
            FSSpec ziel;
            SInt32 zielistordner = 0;
            // An alias of an alias is followed further (up to five levels)
            // only while the alias-chain flag of the settings is on.
            const SInt32 tiefestart = G_origingParameterPtr && G_origingParameterPtr->Aliaschainfollow == 0 ? 0 : 1;
            // An alias that leads nowhere is skipped. The target is needed only to tell folders
            // from files: an alias of a file goes on to DateiNehmen with the alias's own name,
            // dates and sizes.
            if (PrvResolveAliasFile(spec, ziel, zielistordner, tiefestart) != noErr) continue;
            if (zielistordner) {
                if (VersteckterOrdner(spec.name, flags)) continue;
                SInt32 zielid = 0;
                if (Getspecdirid(Str255(ziel.name), ziel.parID, ziel.vRefNum, zielid) != noErr) continue;
                // The alias's name, not the target's, is tested against "Originals" and "Thumbs"
                // and goes into the relative path.
                UnterordnerLesen(k, spec.name, ziel.vRefNum, zielid, nullptr, tiefe, relativerordner);
                continue;
            }
        } else if (istordner) {
            if (!VersteckterOrdner(spec.name, flags))
                UnterordnerLesen(k, spec.name, spec.vRefNum, SInt32(info.nodeID), &ref, tiefe, relativerordner);
            continue;
        }
        DateiNehmen(k, spec, info, langername, GetCatalogFileInfo(info).fileType, flags, ordnernummer,
                    relativerordner, ordnerpfad);
    }
    PrvCFRelease(&ordnerpfad);
    FSCloseIterator(iterator);
    // Popping keeps the stack to the folders on the current path, so a folder reached twice side
    // by side is read twice and only a nested repeat is refused.
    k.offeneordner.pop_back();
    return status;
}

// Steps shared by Direinlesen and Dirholen: the list into the array, the
// folder into the array, the array back into the list.
bool ListeLesen(SInt16 volume, SInt32 ordnerid, const Ordnerleseoptionen& optionen, Prozentdialogrec* prozent,
                Dateinamenrec*& anfang, SInt32& letzterindex, SInt32& ordnerzaehler) {
    SInt32 vorhanden = 0;
    for (Dateinamenrec* e = anfang; e; e = e->Naechster) ++vorhanden;
    Dateinamenfeld feld;
    if (!Dateinamenfeldanlegen(feld, vorhanden)) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return true;
    }
    // The array was made with room for at least the entries counted above, so no bounds check is
    // needed. The list must already be in sorted order, as the bisecting insert depends on it.
    for (Dateinamenrec* e = anfang; e; e = e->Naechster) feld.eintraege[feld.anzahl++] = e;
    letzterindex = feld.anzahl - 1;

    bool abgebrochen = false;
    Enumeratecatalog(volume, ordnerid, abgebrochen, optionen, 1, Str255(), prozent, letzterindex, ordnerzaehler,
                     feld);

    // Done after a stop as well: entries are reachable only through the array until now, and the
    // caller can free them only as a list.
    anfang = Dateinamenfeldverketten(feld);
    letzterindex = feld.anzahl - 1;
    Dateinamenfeldfreigeben(feld);
    return !abgebrochen;
}

// Appends one FSSpec per subfolder to the block, a folder ahead of its own subfolders. The
// starting folder itself is not listed.
void OrdnerlisteLesen(SInt16 volume, SInt32 ordnerid, Handle& block, std::vector<std::string>& offeneordner) {
    FSRef ordnerref;
    std::string echt;
    if (!OrdnerFinden(volume, ordnerid, ordnerref, echt) || SchonOffen(offeneordner, echt)) return;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&ordnerref, kFSIterateFlat, &iterator) != noErr) return;
    offeneordner.push_back(echt);
    OSErr status = noErr;
    while (status == noErr) {
        ItemCount n = 0;
        FSCatalogInfo info;
        FSSpec spec;
        status = FSGetCatalogInfoBulk(iterator, 1, &n, nullptr, kFSCatInfoNodeFlags | kFSCatInfoNodeID |
                                                                   kFSCatInfoFinderInfo,
                                      &info, nullptr, &spec, nullptr);
        // The count must be tested first, since without an item the other two records hold
        // nothing.
        if (n == 0 || spec.vRefNum == 0 || !(info.nodeFlags & kFSNodeIsDirectoryMask)) continue;
        const UInt16 flags = GetCatalogFolderInfo(info).finderFlags;
        // Folder aliases are not followed: catalog printing lists each folder
        // where it really lies.
        if ((flags & kIsAlias) || VersteckterOrdner(spec.name, flags)) continue;
        if (ImKreis(offeneordner, volume, SInt32(info.nodeID))) continue;
        FSSpec eintrag;
        eintrag.vRefNum = volume;
        // Holds the folder's own id, not its parent's; readers of the block use it as the folder
        // to read.
        eintrag.parID = SInt32(info.nodeID);
        // The size is fetched anew each time because the recursion below grows the same block.
        const Size alt = GetHandleSize(block);
        SetHandleSize(block, alt + Size(sizeof(FSSpec)));
        // A folder for which there is no room is left out together with its subfolders, and the
        // next one is tried.
        if (MemError() != noErr) continue;
        // The handle is dereferenced only after resizing, which may move the block.
        std::memcpy(*block + alt, &eintrag, sizeof(FSSpec));
        OrdnerlisteLesen(volume, SInt32(info.nodeID), block, offeneordner);
    }
    FSCloseIterator(iterator);
    offeneordner.pop_back();
}

}  // namespace

namespace pv::fileio::detail {

// Matches a file against one format entry: four characters of type, then, behind a semicolon,
// endings separated by commas. The type is tried first and the ending only if it does not match;
// "TIFF;tif, tiff" thus takes a file of type TIFF under any name, and other types by the ending
// tif or tiff.
bool Formateintragnimmt(const Str255& eintrag, OSType dateityp, const Str255& name) {
    const std::string_view text = eintrag.view();
    const std::string_view eintragtyp = text.substr(0, std::min<std::size_t>(4, text.size()));
    const std::string typ = TypAlsText(dateityp);
    // An entry for .MAX accepts two type codes; any other type still gets its chance through the
    // ending.
    if (eintragtyp == ".MAX") {
        if (IstTyp(dateityp, "MAXD") || typ == ".MAX") return true;
    } else if (eintragtyp == "????" || eintragtyp == typ || eintragtyp == "RAW ") {
        return true;
    }

    Str255 rumpf(name), endung;
    Nameextensionsplitten(rumpf, endung);
    // A name without an ending is refused here, so even a "*" in the list does not take it.
    if (endung.empty()) return false;
    // The search starts behind the type, so a semicolon among its four characters is not taken for
    // the separator.
    const std::size_t semikolon = text.find(';', std::min<std::size_t>(4, text.size()));
    if (semikolon == std::string_view::npos) return false;
    std::string_view liste = text.substr(semikolon + 1);
    while (!liste.empty()) {
        const std::size_t komma = liste.find(',');
        std::string_view token = liste.substr(0, komma);
        liste = komma == std::string_view::npos ? std::string_view() : liste.substr(komma + 1);
        // Blanks around a token are not part of it.
        while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        if (token.empty()) continue;
        if (token == "*") return true;
        // Both flags are off: case and accents make no difference, so "TIF" matches "tif".
        if (EqualString(Str255(token), endung, false, false)) return true;
    }
    return false;
}

}  // namespace pv::fileio::detail

// Rounds the wanted size up to whole growth steps and makes at least one, so an empty list gets an
// array too. The record is overwritten without freeing, so it must not hold an array when passed
// in.
bool Dateinamenfeldanlegen(Dateinamenfeld& feld, SInt32 mindestens) {
    feld = Dateinamenfeld{};
    const SInt64 schritte = (std::max<SInt64>(mindestens, 1) + kDateinamenfeldschritt - 1) / kDateinamenfeldschritt;
    if (schritte * kDateinamenfeldschritt > SInt64(INT32_MAX)) return false;
    return FeldUmkopieren(feld, SInt32(schritte * kDateinamenfeldschritt));
}

// Frees the pointer array but none of the entries, which must be linked or freed before their last
// reference goes.
void Dateinamenfeldfreigeben(Dateinamenfeld& feld) {
    if (feld.eintraege) DisposePtr(reinterpret_cast<Ptr>(feld.eintraege));
    feld = Dateinamenfeld{};
}

// Rewrites every link in array order, ending with nil, so old links never survive a reordering. An
// empty array gives nil.
Dateinamenrec* Dateinamenfeldverketten(Dateinamenfeld& feld) {
    for (SInt32 i = 0; i < feld.anzahl; ++i)
        feld.eintraege[i]->Naechster = i + 1 < feld.anzahl ? feld.eintraege[i + 1] : nullptr;
    return feld.anzahl > 0 ? feld.eintraege[0] : nullptr;
}

// Four file types are refused under every format choice, even "all files", because they are tested
// before it.
bool Dateinehmen(SInt16 formatwahl, OSType dateityp, const Str255& name) {
    if (IstTyp(dateityp, "ZSYS") || IstTyp(dateityp, "DTFL") || IstTyp(dateityp, "BTFL") || IstTyp(dateityp, "dtpl"))
        return false;
    // Position 1 is "all files"; 0, the separator line at 2 and positions
    // outside the table do not name a format and take every file too.
    if (formatwahl < 3 || formatwahl >= kFiltertransferSize) return true;
    Str255 eintrag;
    // The popup position is not the string index; the table translates one into the other.
    PVGetIndString(eintrag, kFormatListID, G_filtertransferarr[formatwahl]);
    return pv::fileio::detail::Formateintragnimmt(eintrag, dateityp, name);
}

bool Dateinichtnehmen(OSType dateityp, const Str255& name) { return !Dateinehmen(Formatwahl(), dateityp, name); }

SInt32 Dateinamenvergleichen(const Dateinamenrec& a, const Dateinamenrec& b, SInt32 sortierart,
                             SInt32 ordnergruppieren, bool aufsteigend) {
    SInt32 d = 0;
    // Files with the same folder number are compared by the sort key even while grouping, which
    // orders them inside their group.
    if (a.Ordnernummer != b.Ordnernummer && ordnergruppieren != 0) {
        if (a.Ordnerpfad && b.Ordnerpfad)
            d = Comparestrab(Str255(), Str255(), a.Ordnerpfad, b.Ordnerpfad);
        else
            d = Vergleich(a.Ordnernummer, b.Ordnernummer);
    } else {
        // Keys are compared, not subtracted: a difference of 2 GB in size or
        // of 68 years in date would turn over in 32 bits.
        switch (sortierart) {
            // The display names are used only if both entries have one; otherwise both sides fall
            // back to the file name, so the two kinds are not mixed in one comparison.
            case kSortiertnachname:
                if (!a.Anzeigename.empty() && !b.Anzeigename.empty())
                    d = Comparestrab(a.Anzeigename, b.Anzeigename, a.Namensobjekt, b.Namensobjekt);
                else
                    d = Comparestrab(Str255(a.Datei.name), Str255(b.Datei.name), a.Namensobjekt, b.Namensobjekt);
                break;
            case kSortiertnacherstellung: d = Vergleich(a.Erstellungsdatum, b.Erstellungsdatum); break;
            case kSortiertnachaenderung: d = Vergleich(a.Aenderungsdatum, b.Aenderungsdatum); break;
            case kSortiertnachgroesse:
                // The forks are added in 64 bits: two of 3000000000 bytes make 6000000000, which
                // 32 bits cannot hold.
                d = Vergleich(UInt64(a.Datengroesse) + a.Resourcegroesse, UInt64(b.Datengroesse) + b.Resourcegroesse);
                break;
            default: d = 0; break;
        }
    }
    // The direction also turns the order of the folder groups, not just that of the files inside
    // them.
    return aufsteigend ? d : -d;
}

// Builds an entry and inserts it at its sorted place. The last index is raised early and taken
// back if the array cannot grow, so after each call it again matches the array when it matched
// before.
void Nameneinbasteln(const FSSpec& datei, UInt32 erstellungsdatum, UInt32 aenderungsdatum, UInt32 datengroesse,
                     UInt32 resourcegroesse, SInt32 sortierart, SInt32 ordnergruppieren,
                     const Str255& relativerordner, bool fortschrittzeigen, SInt32 ordnernummer,
                     Prozentdialogrec* prozent, SInt32& letzterindex, bool langernamegegeben,
                     const HFSUniStr255& langername, Dateinamenfeld& feld, CFStringRef ordnerpfad) {
    Dateinamenrec* e = NeuerEintrag();
    if (!e) return;
    ++letzterindex;

    if (langernamegegeben) {
        e->Langername = langername;
        // The name record holds 255 characters, so a larger length must not reach the string
        // functions.
        e->Langername.length = std::min<UInt16>(e->Langername.length, 255);
        e->Langernamegueltig = 1;
        e->Namensobjekt = PrvCreateCFStringFromHFSUniStr(&e->Langername);
        if (e->Namensobjekt) PrvCFStringToPString(e->Namensobjekt, e->Anzeigename, kCFStringEncodingMacRoman);
    } else {
        e->Anzeigename = Str255(datei.name);
        SInt32 gefunden = 0;
        Str255 besser;
        PrvGetLongName(datei, e->Langername, gefunden, besser);
        if (gefunden) {
            e->Langernamegueltig = 1;
            if (!besser.empty()) e->Anzeigename = besser;
            e->Namensobjekt = PrvCreateCFStringFromHFSUniStr(&e->Langername);
        }
    }
    if (e->Anzeigename.empty()) e->Anzeigename = Str255(datei.name);
    if (ordnerpfad) {
        // The caller releases its own reference when the folder is done; this one lasts until
        // EintragFreigeben.
        CFRetain(ordnerpfad);
        e->Ordnerpfad = ordnerpfad;
    }
    e->Datei = datei;
    e->Erstellungsdatum = erstellungsdatum;
    e->Aenderungsdatum = aenderungsdatum;
    e->Datengroesse = datengroesse;
    e->Resourcegroesse = resourcegroesse;
    e->Ordnernummer = ordnernummer;
    if (!relativerordner.empty()) {
        // Stored with its length byte, so ":A:B" takes 5 bytes.
        e->Relativerordner = NewHandle(relativerordner.length() + 1);
        if (e->Relativerordner)
            std::memcpy(*e->Relativerordner, relativerordner.data, std::size_t(relativerordner.length()) + 1);
    }

    // The shift below needs one free slot, so the array grows before the place is looked for.
    if (feld.anzahl >= feld.kapazitaet) {
        const SInt64 neu = SInt64(feld.kapazitaet) + kDateinamenfeldschritt;
        if (neu > INT32_MAX || !FeldUmkopieren(feld, SInt32(neu))) {
            // One alert per array; without the mark, each further file would raise another.
            if (!feld.wachstumgemeldet) {
                feld.wachstumgemeldet = true;
                Systemalrtausfuehren(memFullErr, Str255(), 0);
            }
            EintragFreigeben(e);
            --letzterindex;
            return;
        }
    }
    const bool aufsteigend = Slideshowschalter().aufsteigend != 0;
    const SInt32 stelle = Einfuegestelle(feld, *e, sortierart, ordnergruppieren, aufsteigend);
    // Moves the entries from the place onward up by one: with 5 entries and place 2, three
    // pointers move. The areas overlap, which memcpy would not allow.
    std::memmove(feld.eintraege + stelle + 1, feld.eintraege + stelle,
                 std::size_t(feld.anzahl - stelle) * sizeof(Dateinamenrec*));
    feld.eintraege[stelle] = e;
    ++feld.anzahl;

    if (fortschrittzeigen && letzterindex % kTextintervall == 0) Fortschrittstext(prozent, letzterindex);
}

OSErr Enumeratecatalog(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, const Ordnerleseoptionen& optionen,
                       SInt32 tiefe, const Str255& relativerordner, Prozentdialogrec* prozent,
                       SInt32& letzterindex, SInt32& ordnerzaehler, Dateinamenfeld& feld) {
    // The switches and the format choice are taken once here, so the whole walk filters by the
    // same settings even if they change meanwhile.
    Lesekontext k;
    k.optionen = optionen;
    k.schalter = Slideshowschalter();
    k.formatwahl = Formatwahl();
    k.prozent = prozent;
    k.letzterindex = &letzterindex;
    k.ordnerzaehler = &ordnerzaehler;
    k.feld = &feld;
    k.abgebrochen = &abgebrochen;
    if (abgebrochen) return noErr;
    return OrdnerLesen(k, volume, ordnerid, tiefe, relativerordner);
}

bool Dirholen(SInt16 volume, SInt32 ordnerid, bool rekursiv, SInt32 sortierart, SInt32 ordnergruppieren,
              SInt32 maxtiefe, bool mitrelativemordner, Prozentdialogrec* prozent, Dateinamenrec*& anfang,
              SInt32& letzterindex, SInt32& aktuell, SInt32& ordnerzaehler) {
    (void)aktuell;
    // The ignore list is not set on this path; whatever G_ignorelistrec holds applies.
    const Ordnerleseoptionen optionen{rekursiv, sortierart, ordnergruppieren, maxtiefe, mitrelativemordner};
    return ListeLesen(volume, ordnerid, optionen, prozent, anfang, letzterindex, ordnerzaehler);
}

bool Direinlesen(const FSSpec& ordner, bool rekursiv, SInt32 sortierart, SInt32 ordnergruppieren, SInt32 maxtiefe,
                 bool mitrelativemordner, SInt32 ignorierlisteindex, bool leeren, SInt32& ordnerzaehler) {
    // An index outside the settings' strings, such as -1, empties the ignore list, so no list from
    // an earlier reading stays in force.
    if (ignorierlisteindex >= 0 && ignorierlisteindex < kPrefstrCount && G_prefstrptr)
        Ignorelistgenerieren(G_prefstrptr->str[ignorierlisteindex]);
    else
        G_ignorelistrec.anz = 0;

    Str255 text;
    Stringholen(kTextOrdnerlesen, text);
    Prozentdialogrec* prozent = Infodialogzeichnen(kStoptitel, text, Str255(), kProzentmodusstill);
    if (leeren) {
        // Only the globals are reset and no entry is freed, so the old list must have been
        // released or handed on before.
        G_dateianz = -1;
        G_anfdateiptr = nullptr;
    }
    Mausformsetzen(kCursorUhr);

    const Ordnerleseoptionen optionen{rekursiv, sortierart, ordnergruppieren, maxtiefe, mitrelativemordner};
    const bool fertig = ListeLesen(ordner.vRefNum, ordner.parID, optionen, prozent, G_anfdateiptr, G_dateianz,
                                   ordnerzaehler);
    Infodialogloeschen(prozent);
    if (fertig) return true;
    // A stop discards the complete list, including entries that were there before this reading.
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    return false;
}

void Dateinamenlistefreigeben(Dateinamenrec*& anfang, SInt32& letzterindex, SInt32& aktuell, bool bufferfreigeben) {
    // Must run while the entries still exist, as it receives the list itself.
    if (bufferfreigeben && anfang) pv::services::Bufferfreigeben(anfang);
    for (Dateinamenrec* e = anfang; e;) {
        // The link is read first because the entry is gone after the next call.
        Dateinamenrec* naechster = e->Naechster;
        EintragFreigeben(e);
        e = naechster;
    }
    anfang = nullptr;
    letzterindex = -1;
    aktuell = -1;
}

void Ordnerlisteeinlesen(SInt16 volume, SInt32 ordnerid, Handle& block) {
    // An existing block is extended, not replaced; a new one belongs to the caller. If none can be
    // made, the handle stays nil.
    if (!block) block = NewHandle(0);
    if (!block) return;
    std::vector<std::string> offeneordner;
    OrdnerlisteLesen(volume, ordnerid, block, offeneordner);
}
