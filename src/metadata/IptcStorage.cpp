#include "metadata/IptcStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvResourceIndex.h"
#include "foundation/Alerts.h"
#include "foundation/SmallUtilities.h"
#include "metadata/FileMetadataReaders.h"
#include "codecs/Iptc.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Notealrtausfuehren;

namespace {

constexpr ResType kAnpa = FourCC("ANPA");
constexpr ResType kText = FourCC("TEXT");
constexpr ResType kStrliste = FourCC("STR#");
constexpr ResType k8bim = FourCC("8BIM");
constexpr SInt16 kAnpaid = 10000;
constexpr SInt16 kTextid = 128;
constexpr SInt16 kXmpid = 1060;
constexpr SInt32 kResourceflag = 176;     // byte offset in the save settings
constexpr SInt16 kResourcenaus = 50;      // note: resource data switched off
constexpr std::size_t kLaengsterseitenwagen = 64u << 20;  // larger sidecars are refused
constexpr std::size_t kLaengstername = 255;                 // bytes of a file name

// Camera raw files, whose metadata lives in a sidecar.
constexpr const char* kRohendungen[] = {"RAF", "CRW", "MRW", "X3F", "DCS", "ORF", "RDC", "NEF", "SRF", "RAW", "DCR",
                                        "PEF", "CR2", "DNG", "KDC", "FFF", "SR2", "ARW", "MOS", "RW2", "RWL", "NRW"};

constexpr const char* kLabels[] = {"Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"};

const Parameterrec& P() { return pv::prefs::Settings(); }

FSSpec Ziel(const FSSpec& datei) {
    FSSpec ziel = datei;
    SInt32 ordner = 0;
    if (PrvResolveAliasFile(datei, ziel, ordner, 0) != noErr) ziel = datei;
    return ziel;
}

std::string Pfadvon(const FSSpec& datei) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) pfad.clear();
    return pfad;
}

// The upper-case extension of the last path component (empty for none).
std::string Endung(const std::string& pfad) {
    const std::size_t schnitt = pfad.find_last_of('/');
    const std::string name = pfad.substr(schnitt == std::string::npos ? 0 : schnitt + 1);
    const std::size_t punkt = name.find_last_of('.');
    if (punkt == std::string::npos || punkt == 0) return {};
    std::string e = name.substr(punkt + 1);
    for (char& c : e) c = char(std::toupper(UInt8(c)));
    return e;
}

// The file's creation and modification dates, kept across a change of its
// resource fork. The fork lives beside the file, so the file's own
// modification date is set to the time of writing by hand when the dates
// are not to be kept, as writing the fork does elsewhere.
struct Dateidaten {
    FSRef ref{};
    FSCatalogInfo info{};
    std::string pfad;
    bool da = false;
    explicit Dateidaten(const FSSpec& datei) : pfad(Pfadvon(datei)) {
        da = FSpMakeFSRef(&datei, &ref) == noErr &&
             FSGetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr) ==
                 noErr;
    }
    void Zuruecksetzen(bool geschrieben) {
        if (!da) return;
        const bool behalten = P().Browserkeepfiledateaftermetadatachange != 0;
        FSSetCatalogInfo(&ref, behalten ? kFSCatInfoCreateDate | kFSCatInfoContentMod : kFSCatInfoCreateDate, &info);
        if (!behalten && geschrieben && !pfad.empty()) {
            const struct timespec zeiten[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
            utimensat(AT_FDCWD, pfad.c_str(), zeiten, 0);
        }
    }
};

Handle Kopiealshandle(Ptr text) {
    const std::string s = pv::iptc::Text(text);
    Handle h = NewHandle(Size(s.size()));
    if (h && !s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

// Adds the resource in place of one of the same type and id. Even without
// `vorherloeschen` an old one goes: beside the new one it would be the one
// read (the first), and the record written would never be seen again.
void Ersetzen(ResType typ, SInt16 id, Handle daten, bool vorherloeschen) {
    (void)vorherloeschen;
    Resourceloeschen(typ, id);
    AddResource(daten, typ, id, Str255());
    if (ResError() != noErr) DisposeHandle(daten);
}

// Reads a whole file of at most kLaengsterseitenwagen bytes into a new
// handle; nil when it is no regular file or cannot be read.
Handle Dateilesen(const std::string& pfad) {
    const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    Handle h = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kLaengsterseitenwagen) {
        h = NewHandle(Size(st.st_size));
        std::size_t gelesen = 0;
        while (h && gelesen < std::size_t(st.st_size)) {
            const ssize_t n = read(fd, *h + gelesen, std::size_t(st.st_size) - gelesen);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                DisposeHandle(h);
                h = nullptr;
                break;
            }
            gelesen += std::size_t(n);
        }
    }
    close(fd);
    return h;
}

// Whether a path names an existing item at all.
bool Existiert(const std::string& pfad) {
    struct stat st {};
    return lstat(pfad.c_str(), &st) == 0;
}

// Folds a Latin-1 letter with a diacritical mark to its base letter.
char32_t Grundbuchstabe(char32_t c) {
    static const char kBasis[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    if (c >= 0xC0 && c <= 0xFF) return char32_t(UInt8(kBasis[c - 0xC0]));
    return c;
}

std::u32string Gefaltet(const std::string& utf8) {
    std::u32string out;
    for (char16_t c : pv::text::Utf8ToUtf16(utf8)) {
        char32_t g = Grundbuchstabe(c);
        if (g < 0x80) g = char32_t(std::tolower(int(g)));
        out += g;
    }
    return out;
}

}  // namespace

Handle Iptcstrlisteerzeugen(Handle liste, SInt32 anzahl) {
    std::string daten(2, '\0');
    SInt32 n = 0;
    for (SInt32 i = 0; i < anzahl && n < 0x7FFF; ++i, ++n) {
        std::string wort = pv::iptc::Listitem(liste, anzahl, i);
        if (wort.size() > 255) {
            // Cut to one length byte, before a character that would be split.
            std::size_t k = 255;
            while (k > 0 && (UInt8(wort[k]) & 0xC0) == 0x80) --k;
            wort.resize(k);
        }
        daten += char(wort.size());
        daten += wort;
    }
    daten[0] = char(n >> 8);
    daten[1] = char(n);
    Handle h = NewHandle(Size(daten.size()));
    if (h) std::memcpy(*h, daten.data(), daten.size());
    return h;
}

OSErr Iptcaddanparesource(const FSSpec& datei, Handle iptc, bool melden, bool vorherloeschen, SInt32 modus) {
    const FSSpec ziel = Ziel(datei);
    const std::string endung = Endung(Pfadvon(ziel));
    if (endung == "TIF" || endung == "JPG" || endung == "PNG") return noErr;
    Dateidaten daten(ziel);
    const ResFileRefNum vorher = CurResFile();
    OSErr status = noErr;
    bool geschrieben = false;
    Handle block = Iptcrecorderzeugen(iptc);
    if (block) {
        if (!G_saveprefsptr || Speicherwort(*G_saveprefsptr, kResourceflag) == 0) {
            if (melden) Notealrtausfuehren(kResourcenaus, Str255(ziel.name), modus);
            DisposeHandle(block);
        } else {
            ResFileRefNum ref = FSpOpenResFile(&ziel, fsRdWrPerm);
            if (ref == kResFileNotOpened) {
                FInfo info{};
                FSpGetFInfo(&ziel, &info);
                FSpCreateResFile(&ziel, info.fdCreator, info.fdType, 0);
                if (ResError() == noErr) ref = FSpOpenResFile(&ziel, fsRdWrPerm);
            }
            if (ref == kResFileNotOpened) {
                status = ResError() != noErr ? ResError() : OSErr(ioErr);
                Systemalrtausfuehren(status, Str255(ziel.name), modus);
                DisposeHandle(block);
            } else {
                UseResFile(ref);
                Ersetzen(kAnpa, kAnpaid, block, vorherloeschen);
                const Iptcrec* r = Iptcrecholen(iptc);
                if (r && r->Caption)
                    if (Handle text = Kopiealshandle(r->Caption)) Ersetzen(kText, kTextid, text, vorherloeschen);
                if (r && r->Keywordanzahl >= 1)
                    if (Handle liste = Iptcstrlisteerzeugen(r->Keywords, r->Keywordanzahl))
                        Ersetzen(kStrliste, kTextid, liste, vorherloeschen);
                CloseResFile(ref);
                status = ResError();
                geschrieben = true;
                if (status != noErr) Systemalrtausfuehren(status, Str255(ziel.name), modus);
            }
        }
    }
    UseResFile(vorher);
    daten.Zuruecksetzen(geschrieben);
    return status;
}

OSErr Iptcaddanpaifeixisting(const FSSpec& datei, Handle iptc) {
    const FSSpec ziel = Ziel(datei);
    Dateidaten daten(ziel);
    const ResFileRefNum vorher = CurResFile();
    OSErr status = noErr;
    bool genommen = false;
    if (Handle block = Iptcrecorderzeugen(iptc)) {
        const ResFileRefNum ref = FSpOpenResFile(&ziel, fsRdWrPerm);
        if (ref != kResFileNotOpened) {
            UseResFile(ref);
            if (Handle alt = Get1Resource(kAnpa, kAnpaid)) {
                ReleaseResource(alt);
                Ersetzen(kAnpa, kAnpaid, block, true);
                genommen = true;
                const Iptcrec* r = Iptcrecholen(iptc);
                if (r && r->Caption)
                    if (Handle text = Kopiealshandle(r->Caption)) Ersetzen(kText, kTextid, text, true);
                if (r && r->Keywordanzahl > 0)
                    if (Handle liste = Iptcstrlisteerzeugen(r->Keywords, r->Keywordanzahl))
                        Ersetzen(kStrliste, kTextid, liste, true);
            }
            CloseResFile(ref);
            status = ResError();
        }
        if (!genommen) DisposeHandle(block);
    }
    UseResFile(vorher);
    daten.Zuruecksetzen(genommen);
    return status;
}

OSStatus Anparesourceauswerten(const FSSpec& datei, Handle& iptc, SInt32 modus, const Str255& dateiname) {
    const FSSpec ziel = Ziel(datei);
    PrvResourceIndex* index = nullptr;
    const OSStatus status = PrvReadResourceIndex(ziel, index, P().Miscverboseconsole, 0);
    if (status != noErr) return status;
    if (Handle anpa = PrvGetIndResource(index, kAnpa, 1)) {
        HLock(anpa);
        Anpaauswerten(reinterpret_cast<const UInt8*>(*anpa), SInt32(GetHandleSize(anpa)), iptc, modus, dateiname,
                      P().Savealwaysconfirmoverwrite == 0, P().Iptcresourceoverwrite != 0, 0);
        DisposeHandle(anpa);
    }
    PrvDisposeResourceIndex(&index);
    return noErr;
}

void Xmpresourceauswerten(const FSSpec& spec, Bildrec* bild, SInt32) {
    if (!bild || bild->Xmphdl) return;
    const FSSpec ziel = Ziel(spec);
    PrvResourceIndex* index = nullptr;
    if (PrvReadResourceIndex(ziel, index, P().Miscverboseconsole, 0) != noErr) return;
    bild->Xmphdl = PrvGetResource(index, k8bim, kXmpid);
    PrvDisposeResourceIndex(&index);
}

bool Extensionindicatesseparatexmpfile(const Str255& endung) {
    for (const char* roh : kRohendungen)
        if (endung == roh) return true;
    return false;
}

OSErr XMPFileOeffnen(const FSSpec& spec, Handle& handle, SInt32) {
    if (handle) return fnfErr;
    const std::string pfad = Pfadvon(spec);
    if (pfad.empty() || !Extensionindicatesseparatexmpfile(Str255(Endung(pfad)))) return fnfErr;
    const std::string seitenwagen = pv::metadata::detail::Sidecarpfad(pfad);
    if (seitenwagen.empty()) return fnfErr;
    Handle h = Dateilesen(seitenwagen);
    if (!h) return fnfErr;
    handle = h;
    return noErr;
}

bool Xmpfileauswerten(const FSSpec& datei, Handle& iptc) {
    // The sidecar is found by the file's whole name on the disk, so a name
    // known by a shortened FSSpec name (one with a '#') has its sidecar read
    // as well, and so has a name with a '#' of its own.
    const std::string pfad = Pfadvon(datei);
    const std::string endung = Endung(pfad);
    if (pfad.empty() || endung == "JPG" || endung == "TIF" || endung == "TIFF") return true;
    const std::string seitenwagen = pv::metadata::detail::Sidecarpfad(pfad);
    if (seitenwagen.empty() || !Existiert(seitenwagen)) return true;
    Handle paket = Dateilesen(seitenwagen);
    if (!paket) return false;
    HLock(paket);
    void* xmp = XMPInit(*paket, SInt32(GetHandleSize(paket)));
    DisposeHandle(paket);
    if (xmp) {
        if (!iptc) Initiptchdl(iptc);
        XMPToIPTC(xmp, iptc, P().Savealwaysconfirmoverwrite, 1);
        XMPDispose(xmp);
    }
    return true;
}

OSErr originCreateXMPSidecarFile(const FSSpec& datei) {
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
    if (kommentar) DisposeHandle(kommentar);
    OSErr status = noErr;
    if (iptc) {
        // The file's own packet (a sidecar's, for a raw file) is the base, so
        // properties the record has no field for stay.
        if (!xmp) xmp = XMPInitEmpty();
        IPTCToXMP(xmp, iptc, paket, Str255(), 0, 0, 0);
        if (paket && GetHandleSize(paket) > 0) {
            HLock(paket);
            status = pv::metadata::detail::Seitenwagenschreiben(
                pv::metadata::detail::Sidecarpfad(Pfadvon(Ziel(datei))), *paket, std::size_t(GetHandleSize(paket)));
            HUnlock(paket);
            if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
        }
    }
    if (paket) DisposeHandle(paket);
    Exitiptchdl(iptc);
    if (xmp) XMPDispose(xmp);
    return status;
}

Str255 Xmpgetlabelname(SInt32 index) {
    if (index < 1 || index > 7) return Str255();
    return Str255(kLabels[index - 1]);
}

bool Xmpgetlabelindex(Handle iptc, SInt32& index) {
    index = -1;
    const Iptcrec* r = Iptcrecholen(iptc);
    if (!r || r->Label.empty()) return false;
    const std::u32string label = Gefaltet(r->Label.str());
    for (SInt32 i = 0; i < 7; ++i)
        if (Gefaltet(kLabels[i]) == label) {
            index = i + 1;
            return true;
        }
    return false;
}

namespace pv::metadata::detail {

OSErr Seitenwagenschreiben(const std::string& seitenwagen, const void* daten, std::size_t laenge) {
    if (seitenwagen.empty() || (!daten && laenge)) return bdNamErr;
    struct stat st {};
    const bool da = lstat(seitenwagen.c_str(), &st) == 0;
    if (da && !S_ISREG(st.st_mode)) return dupFNErr;  // a folder or link of that name is never replaced
    // A new file beside the sidecar, renamed over it only when complete.
    const std::size_t schnitt = seitenwagen.find_last_of('/');
    std::string vorlage = seitenwagen.substr(0, schnitt == std::string::npos ? 0 : schnitt + 1) + ".pv-xmp-XXXXXX";
    const int fd = mkostemp(vorlage.data(), O_CLOEXEC);
    if (fd < 0) return pv::files::ErrnoToOSErr(errno);
    OSErr status = noErr;
    const char* p = static_cast<const char*>(daten);
    std::size_t rest = laenge;
    while (rest > 0) {
        const ssize_t n = write(fd, p, rest);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            status = pv::files::ErrnoToOSErr(n < 0 ? errno : ENOSPC);
            break;
        }
        p += n;
        rest -= std::size_t(n);
    }
    // The sidecar keeps the mode of the one it replaces.
    fchmod(fd, da ? st.st_mode & 07777 : 0644);
    if (status == noErr && fsync(fd) != 0) status = pv::files::ErrnoToOSErr(errno);
    if (close(fd) != 0 && status == noErr) status = ioErr;
    // Renamed over a plain file only: a folder that took the name meanwhile stays.
    if (status == noErr && lstat(seitenwagen.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) status = dupFNErr;
    if (status == noErr && rename(vorlage.c_str(), seitenwagen.c_str()) != 0) status = pv::files::ErrnoToOSErr(errno);
    if (status != noErr) unlink(vorlage.c_str());
    return status;
}

bool Gleichohnefallundakzent(const std::string& a, const std::string& b) { return Gefaltet(a) == Gefaltet(b); }

std::string Sidecarpfad(const std::string& pfad) {
    if (pfad.empty()) return {};
    const std::size_t schnitt = pfad.find_last_of('/');
    const std::size_t anfang = schnitt == std::string::npos ? 0 : schnitt + 1;
    std::string name = pfad.substr(anfang);
    const std::size_t punkt = name.find_last_of('.');
    if (punkt == std::string::npos)
        name += ".xmp";
    else
        name = name.substr(0, punkt + 1) + "xmp";
    if (name.size() > 255) return {};  // longer than a file name may be
    const std::string ordner = pfad.substr(0, anfang), eigen = ordner + name;
    // A sidecar named in other case ("IMG_1.XMP", as cameras and other
    // systems write it) is the sidecar, as on a disk that ignores case:
    // read and written there, never a second one beside it.
    struct stat st {};
    if (::lstat(eigen.c_str(), &st) == 0) return eigen;
    if (DIR* d = ::opendir(ordner.empty() ? "." : ordner.c_str())) {
        std::string gefunden;
        while (dirent* e = ::readdir(d))
            if (std::strlen(e->d_name) == name.size() && ::strcasecmp(e->d_name, name.c_str()) == 0) {
                gefunden = e->d_name;
                break;
            }
        ::closedir(d);
        if (!gefunden.empty()) return ordner + gefunden;
    }
    return eigen;
}

}  // namespace pv::metadata::detail
