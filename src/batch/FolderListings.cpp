/*
 * Reads one folder, without descending into subfolders, into a linked list of entries for files,
 * folders and applications. Each catalog item is filtered by visibility, followed to its target if
 * it is a link or alias, filled into a new entry and then linked in, either in sorted place or at
 * the end. While this runs, two index settings in the global parameters are forced and afterwards
 * restored. New entries join whatever list the caller passes in, and the caller later frees the
 * list, with the strings and handles its entries own, through Verzeichnislistefreigeben.
 */
#include "batch/FolderListings.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "batch/TargetNames.h"
#include "bridges/PrvFiles.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"

namespace {

// Used for the item itself and for the target of an alias, so that one record can stand in for the
// other. A catalog field read further down must be requested here, or its value is not filled in.
constexpr FSCatalogInfoBitmap kListenfelder = kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoCreateDate |
                                              kFSCatInfoContentMod | kFSCatInfoFinderInfo | kFSCatInfoDataSizes |
                                              kFSCatInfoRsrcSizes;

// A date with both fields zero stays 0, whatever the conversion would make of it.
SInt64 Listendatum(const UTCDateTime& d) {
    if (d.highSeconds == 0 && d.lowSeconds == 0) return 0;
    return SInt64(pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(d)));
}

// The length is compared first, so that only valid characters of the name are read. The match is
// exact: "trash" is not "Trash".
bool Istnamegleich(const HFSUniStr255& n, std::u16string_view text) {
    return n.length == text.size() && std::equal(text.begin(), text.end(), n.unicode);
}

// The settings forced while a folder is read, put back whatever happens.
class Indexeinstellungen {
public:
    // Saves both values before overwriting them. A null pointer is allowed and makes constructor
    // and destructor do nothing.
    explicit Indexeinstellungen(Parameterrec* p) : p_(p) {
        if (!p_) return;
        pruefen_ = p_->Batchcheckindex;
        stellen_ = p_->Batchindexdigits;
        p_->Batchcheckindex = 1;
        p_->Batchindexdigits = 8;
    }
    ~Indexeinstellungen() {
        if (!p_) return;
        p_->Batchcheckindex = pruefen_;
        p_->Batchindexdigits = stellen_;
    }
    Indexeinstellungen(const Indexeinstellungen&) = delete;
    Indexeinstellungen& operator=(const Indexeinstellungen&) = delete;

private:
    Parameterrec* p_;
    SInt32 pruefen_ = 0, stellen_ = 0;
};

// Takes over an entry that is in no list yet. When sorting, the list must already be in order: B
// put into A, C is not below A, stops before C and lands between them. Entries that compare equal
// have no promised order among themselves.
void Einfuegen(Browserdateirec*& liste, Browserdateirec* neu, bool sortiert) {
    neu->Naechster = nullptr;
    if (!liste) {  // an empty list: the entry is the list
        liste = neu;
        return;
    }
    if (sortiert) {
        if (Verzeichniseintragvergleichen(*neu, *liste) < 0) {
            neu->Naechster = liste;
            liste = neu;
            return;
        }
        Browserdateirec* vor = liste;
        while (vor->Naechster && Verzeichniseintragvergleichen(*neu, *vor->Naechster) > 0) vor = vor->Naechster;
        neu->Naechster = vor->Naechster;
        vor->Naechster = neu;
        return;
    }
    // Unsorted entries go to the end, which keeps the order in which the folder was read.
    Browserdateirec* letzte = liste;
    while (letzte->Naechster) letzte = letzte->Naechster;
    letzte->Naechster = neu;
}

enum class Link { kKeiner, kZiel, kKaputt };

// Whether the item is a symbolic link, and where it leads: its target's
// FSSpec, or kKaputt for a link that leads nowhere readable (a loop
// of links, a missing target).
Link Linkziel(const FSRef& ref, FSSpec& ziel) {
    std::string pfad;
    if (pv::files::RefToPath(ref, pfad) != noErr) return Link::kKeiner;
    struct stat st {};
    // lstat looks at the link itself, while stat below follows it and so fails for a missing
    // target or a loop. An item whose path cannot be found counts as no link and is handled like a
    // plain one.
    if (lstat(pfad.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Link::kKeiner;
    if (stat(pfad.c_str(), &st) != 0) return Link::kKaputt;
    char echt[PATH_MAX];
    // realpath resolves the whole chain, so the target handed back is the final item and not
    // another link.
    if (!realpath(pfad.c_str(), echt)) return Link::kKaputt;
    return pv::files::PathToSpec(echt, ziel) == noErr ? Link::kZiel : Link::kKaputt;
}

}  // namespace

// Negative means that a comes before b. Unless both entries have a CFString, each side picks its
// own first nonempty name: sort name, alias name, then file name.
SInt16 Verzeichniseintragvergleichen(const Browserdateirec& a, const Browserdateirec& b) {
    if (a.Namecfstring && b.Namecfstring)
        return Comparestrab(Str255(a.Dateiname), Str255(b.Dateiname), a.Namecfstring, b.Namecfstring);
    auto Name = [](const Browserdateirec& e) {
        if (e.Sortname.length() > 0) return Str255(e.Sortname);
        if (e.Aliasname.length() > 0) return Str255(e.Aliasname);
        return Str255(e.Dateiname);
    };
    return Comparestrab(Name(a), Name(b), nullptr, nullptr);
}

// Leaves the caller's pointer null. It follows the chain, so a single entry may be passed only
// while it is not linked to others.
void Verzeichnislistefreigeben(Browserdateirec*& liste) {
    while (liste) {
        Browserdateirec* n = liste->Naechster;
        if (liste->Namecfstring) CFRelease(liste->Namecfstring);
        if (liste->Zusatzhandle) DisposeHandle(liste->Zusatzhandle);
        delete liste;
        liste = n;
    }
}

void Verzeichnislesenausfuehren(Browserdateirec*& liste, SInt16 vrefnum, SInt32 ordnerid, SInt16 formatwahl,
                                bool sortiert) {
    Parameterrec* p = G_origingParameterPtr;
    // Lives until the function returns, so the settings are put back on the early returns below as
    // well.
    const Indexeinstellungen zwang(p);
    const SInt32 unsichtbar = p ? p->Openshowinvisible : 0;
    const bool nachindex = p && p->Batchsortbyindex == 1;

    FSSpec ordner{};
    FSRef ordnerref{};
    if (FSMakeFSSpec(vrefnum, ordnerid, Str255(), &ordner) != noErr || FSpMakeFSRef(&ordner, &ordnerref) != noErr)
        return;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&ordnerref, kFSIterateFlat, &iterator) != noErr) return;

    OSErr lauf = noErr;
    while (lauf == noErr) {
        ItemCount n = 0;
        FSCatalogInfo info{};
        FSRef ref{};
        FSSpec spec{};
        HFSUniStr255 uname{};
        lauf = FSGetCatalogInfoBulk(iterator, 1, &n, nullptr, kListenfelder, &info, &ref, &spec, &uname);
        // Goes back to the loop condition, where the status of the call ends the loop. An item
        // delivered together with an error status is still processed.
        if (n != 1) continue;
        const bool istordner = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        UInt16 flags = istordner ? GetCatalogFolderInfo(info).finderFlags : GetCatalogFileInfo(info).finderFlags;

        const bool versteckt = (flags & kIsInvisible) || (uname.length > 0 && uname.unicode[0] == u'.');
        // Hidden items are listed only with the value 1, the three system folders are left out
        // only with 0. Any other value hides invisible items but shows a visible "Trash". The
        // flags are those of the link or alias itself, not of its target.
        if (versteckt && unsichtbar != 1) continue;
        if (unsichtbar == 0 && (Istnamegleich(uname, u"Desktop Folder") || Istnamegleich(uname, u"Trash") ||
                                Istnamegleich(uname, u"Temporary Items")))
            continue;
        if (spec.vRefNum == 0) continue;  // a name no FSSpec can hold

        auto* e = new (std::nothrow) Browserdateirec{};
        if (!e) continue;  // out of memory: this entry is left out, reading goes on
        bool ordnereintrag = istordner;
        FSSpec ziel{};
        const Link link = Linkziel(ref, ziel);
        if (link == Link::kKaputt) {
            delete e;
            continue;
        }
        // For a symbolic link the target is already known, so only Finder aliases go through
        // PrvResolveAliasFile.
        if (link == Link::kZiel || (flags & kIsAlias)) {
            SInt32 zielistordner = 0;
            FSRef zielref{};
            FSCatalogInfo zielinfo{};
            HFSUniStr255 zielname{};
            // A chain that does not end in a plain item (a loop of links
            // included) is left out, as is an alias that cannot be resolved.
            if ((link != Link::kZiel && PrvResolveAliasFile(spec, ziel, zielistordner, 1) != noErr) ||
                FSpMakeFSRef(&ziel, &zielref) != noErr ||
                FSGetCatalogInfo(&zielref, kListenfelder, &zielinfo, &zielname, nullptr, nullptr) != noErr) {
                delete e;
                continue;
            }
            const bool zielordner = (zielinfo.nodeFlags & kFSNodeIsDirectoryMask) != 0;
            const UInt16 zielflags =
                zielordner ? GetCatalogFolderInfo(zielinfo).finderFlags : GetCatalogFileInfo(zielinfo).finderFlags;
            // Leaves out a target that is itself an alias, and an item that resolves to itself by
            // volume, parent folder and name.
            if ((zielflags & kIsAlias) || (ziel.vRefNum == spec.vRefNum && ziel.parID == spec.parID &&
                                           Str255(ziel.name) == Str255(spec.name))) {
                delete e;
                continue;
            }
            // The alias's own names must be saved before spec and uname are overwritten. From then
            // on the locals describe the target, so the rest of the loop fills the entry with the
            // target's data.
            e->Aliasflag = 1;
            e->Aliasname = Str63(spec.name);
            e->Aliasunicodename = uname;
            e->Aliasunicodenamegueltig = 1;
            e->Aliaszielvolume = ziel.vRefNum;
            e->Aliaszielordner = ziel.parID;
            spec = ziel;
            ref = zielref;
            info = zielinfo;
            uname = zielname;
            flags = zielflags;
            ordnereintrag = zielordner;
        }
        // The Finder label sits in bits 1 to 3 of the flags: 0x000C gives 6.
        e->Etikett = UInt8((flags >> 1) & 7);
        e->Dateiname = Str63(spec.name);
        e->Volumenummer = spec.vRefNum;
        e->Elternordnerid = spec.parID;
        e->Unicodename = uname;
        e->Unicodenamegueltig = 1;
        // The entry owns this string. Up to here a plain delete was enough to drop an entry; from
        // here on it has to go through Verzeichnislistefreigeben.
        e->Namecfstring = CFStringCreateWithCharacters(nullptr, uname.unicode, CFIndex(uname.length));
        e->Dateianzahl = -1;

        // A folder's Finder information holds no type and creator in these places, so both are set
        // to 0.
        OSType typ = ordnereintrag ? 0 : GetCatalogFileInfo(info).fileType;
        OSType creator = ordnereintrag ? 0 : GetCatalogFileInfo(info).fileCreator;
        if (ordnereintrag) {
            SInt32 programm = 0, paket = 0;
            OSType pakettyp = 0, paketcreator = 0;
            PrvGetItemTypeCreator(ref, programm, paket, pakettyp, paketcreator);
            // Clearing ordnereintrag sends the bundle through the format filter below, with the
            // type and creator found for the package.
            if (programm) {  // an application bundle is listed as a file
                ordnereintrag = false;
                typ = pakettyp;
                creator = paketcreator;
            }
        }
        if (ordnereintrag) {
            e->Eintragsart = 1;
            e->Eigeneordnerid = SInt32(info.nodeID);
        } else {
            // Format choice 1 takes every file; folders never reach this filter.
            if (formatwahl != 1 && !Dateinehmen(formatwahl, typ, Str255(spec.name))) {
                Verzeichnislistefreigeben(e);
                continue;
            }
            // Kinds: 0 for a file, 1 for a folder, 2 for an application.
            e->Eintragsart = typ == FourCC("APPL") ? 2 : 0;
            e->Erstelldatum = Listendatum(info.createDate);
            e->Aenderungsdatum = Listendatum(info.contentModDate);
            e->Datengroesse = info.dataLogicalSize;
            e->Ressourcengroesse = info.rsrcLogicalSize;
            e->Dateityp = typ;
            e->Erzeuger = creator;
        }
        // Works on a copy, so Dateiname keeps the real name. The result is cut to the 63
        // characters the field can hold, and it must be set before Einfuegen compares the entry.
        if (nachindex) {
            Str255 name(spec.name);
            Zielnamebestimmen(name, -1);
            e->Sortname = Str63(name.view().substr(0, 63));
        }
        Einfuegen(liste, e, sortiert);
    }
    // Nothing inside the loop returns, so the iterator is closed on every way out of it.
    FSCloseIterator(iterator);
}
