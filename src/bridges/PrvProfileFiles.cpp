// ICC profiles as files. A profile reference is an FSSpec; a
// profile named by its description is looked up among the installed
// profiles: the user's and the machine's "Profiles" support folders and the
// ICC folders of the desktop (the data home's "icc", "~/.color/icc" and
// "color/icc" under each system data folder), searched in that order.
//
// Every profile byte is hostile: a profile must hold its 128-byte header and
// the 'acsp' signature, its declared size must fit the data, and Little CMS
// only ever sees a bounded block under an error handler of its own.

#include "bridges/PrvProfileFiles.h"

#include <fcntl.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvIccConversions.h"
#include "foundation/FileHelpers.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Ownership.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "prefs/SupportFolders.h"

namespace {

// The colour-management statuses callers tell apart.
constexpr OSErr kInvalidProfile = -4204;          // the bytes are no profile
constexpr OSErr kInvalidProfileLocation = -4205;  // the reference names no profile
constexpr OSErr kEngineError = -1;                // the engine could not read the profile

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kSignatureOffset = 36;
constexpr UInt32 kProfileSignature = FourCC("acsp");

// Limits of the search among installed profiles.
constexpr int kSearchDepth = 3;
constexpr int kSearchEntries = 4096;
constexpr std::uintmax_t kLargestProfile = std::uintmax_t(64) << 20;

// Names made from a profile's product name.
constexpr std::size_t kProductNameChars = 26;
constexpr OSType kProfileFileType = FourCC("prof");
constexpr OSType kProfileCreator = FourCC("sync");

UInt32 Be32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// Checks the header: noErr and the profile's own size (which may be less than
// the data), eofErr when the header or the declared size does not fit,
// kInvalidProfile without the signature.
OSErr Headerpruefen(const UInt8* daten, std::size_t laenge, std::size_t& groesse) {
    groesse = 0;
    if (!daten || laenge < kHeaderSize) return eofErr;
    if (Be32(daten + kSignatureOffset) != kProfileSignature) return kInvalidProfile;
    const std::size_t erklaert = Be32(daten);
    if (erklaert > laenge) return eofErr;
    // A declared size below the header is taken as "the whole data".
    groesse = erklaert >= kHeaderSize ? erklaert : laenge;
    return noErr;
}

// Little CMS with its own context whose error handler only notes the error.
class Engine {
public:
    Engine() : ctx_(cmsCreateContext(nullptr, this)) {
        if (ctx_) cmsSetLogErrorHandlerTHR(ctx_, &Engine::Handler);
    }
    ~Engine() {
        if (profil_) cmsCloseProfile(profil_);
        if (ctx_) cmsDeleteContext(ctx_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool Oeffnen(const void* daten, std::size_t laenge) {
        if (!ctx_ || !daten || laenge == 0 || laenge > 0xFFFFFFFFu) return false;
        profil_ = cmsOpenProfileFromMemTHR(ctx_, daten, cmsUInt32Number(laenge));
        return profil_ != nullptr && !fehler_;
    }

    cmsProfileClassSignature Klasse() const { return profil_ ? cmsGetDeviceClass(profil_) : cmsProfileClassSignature(0); }

    // One of the profile's text tags as UTF-16 (empty when it has none).
    std::u16string Text(cmsInfoType art) const {
        if (!profil_) return {};
        const cmsUInt32Number n = cmsGetProfileInfo(profil_, art, "en", "US", nullptr, 0);
        if (n < sizeof(wchar_t)) return {};
        std::vector<wchar_t> w(n / sizeof(wchar_t) + 1, L'\0');
        cmsGetProfileInfo(profil_, art, "en", "US", w.data(), cmsUInt32Number(w.size() * sizeof(wchar_t)));
        std::u16string s;
        for (wchar_t c : w) {
            if (c == L'\0') break;
            const char32_t u = char32_t(c);
            if (u < 0x10000) {
                s.push_back(char16_t(u));
            } else if (u <= 0x10FFFF) {
                s.push_back(char16_t(0xD800 + ((u - 0x10000) >> 10)));
                s.push_back(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF)));
            }
        }
        return s;
    }

private:
    static void Handler(cmsContext c, cmsUInt32Number, const char*) {
        if (auto* self = static_cast<Engine*>(cmsGetContextUserData(c))) self->fehler_ = true;
    }

    cmsContext ctx_ = nullptr;
    cmsHPROFILE profil_ = nullptr;
    bool fehler_ = false;
};

std::string MacRoman(const std::u16string& s) { return pv::text::Utf16ToMacRoman(s); }

// The product name a profile shows: its model and maker (the model alone
// when there is no maker, when the model repeats the maker's first eight
// characters or is longer than 30), else its description, else "{no name}".
std::string Produktname(const Engine& e) {
    const std::string hersteller = MacRoman(e.Text(cmsInfoManufacturer));
    const std::string modell = MacRoman(e.Text(cmsInfoModel));
    if (hersteller.empty() && modell.empty()) {
        const std::string beschreibung = MacRoman(e.Text(cmsInfoDescription));
        return beschreibung.empty() ? std::string("{no name}") : beschreibung;
    }
    if (hersteller.empty() || modell.compare(0, 8, hersteller, 0, 8) == 0 || modell.size() > 30) return modell;
    return modell + " - " + hersteller;
}

// A Mac Roman letter without its case and diacritics: accented Latin
// letters fold to their base letter, upper case to lower case.
char Grundbuchstabe(unsigned char c) {
    static constexpr char kAkzente[] =  // 0x80 to 0x9F
        "aacenouaaaaaaceeeeiiiinooooouuuu";
    if (c >= 0x80 && c <= 0x9F) return kAkzente[c - 0x80];
    switch (c) {
        case 0xCB: case 0xCC: case 0xE5: case 0xE7: return 'a';
        case 0xCD: case 0xEE: case 0xEF: case 0xF1: return 'o';
        case 0xE6: case 0xE8: case 0xE9: return 'e';
        case 0xEA: case 0xEB: case 0xEC: case 0xED: return 'i';
        case 0xF2: case 0xF3: case 0xF4: return 'u';
        case 0xD8: case 0xD9: return 'y';
        default: break;
    }
    return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c);
}

// Comparison of two Mac Roman texts without regard to case or diacritics.
bool Gleichertext(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Grundbuchstabe(static_cast<unsigned char>(a[i])) != Grundbuchstabe(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---- Installed profiles

std::vector<std::filesystem::path> Profilordner() {
    namespace fs = std::filesystem;
    std::vector<fs::path> ordner;
    SInt16 volume = 0;
    SInt32 dirID = 0;
    std::string pfad;
    if (Getprofilesfolder(volume, dirID) && pv::files::DirIDToPath(dirID, pfad) == noErr) ordner.emplace_back(pfad);
    ordner.push_back(fs::path(pv::support::LocalDomainParentPath()) / "pixvane" / "Profiles");
    const char* home = std::getenv("HOME");
    if (const char* daten = std::getenv("XDG_DATA_HOME"); daten && *daten == '/')
        ordner.push_back(fs::path(daten) / "icc");
    else if (home && *home == '/')
        ordner.push_back(fs::path(home) / ".local/share/icc");
    if (home && *home == '/') ordner.push_back(fs::path(home) / ".color/icc");
    std::string liste = "/usr/local/share:/usr/share";
    if (const char* dirs = std::getenv("XDG_DATA_DIRS"); dirs && *dirs) liste = dirs;
    std::size_t start = 0;
    while (start <= liste.size()) {
        std::size_t ende = liste.find(':', start);
        if (ende == std::string::npos) ende = liste.size();
        const std::string teil = liste.substr(start, ende - start);
        if (!teil.empty() && teil[0] == '/') ordner.push_back(fs::path(teil) / "color/icc");
        start = ende + 1;
    }
    return ordner;
}

// The bytes of a file when it is a profile of sensible size; empty otherwise.
std::vector<UInt8> Profildateilesen(const std::filesystem::path& pfad, std::uintmax_t groesse) {
    std::vector<UInt8> bytes;
    if (groesse < kHeaderSize || groesse > kLargestProfile) return bytes;
    std::ifstream in(pfad, std::ios::binary);
    if (!in) return bytes;
    UInt8 kopf[kHeaderSize];
    if (!in.read(reinterpret_cast<char*>(kopf), kHeaderSize)) return bytes;
    if (Be32(kopf + kSignatureOffset) != kProfileSignature) return bytes;
    bytes.resize(std::size_t(groesse));
    std::memcpy(bytes.data(), kopf, kHeaderSize);
    if (!in.read(reinterpret_cast<char*>(bytes.data() + kHeaderSize), std::streamsize(groesse - kHeaderSize)))
        bytes.clear();
    return bytes;
}

// Visits the installed profiles in search order (each folder's files sorted
// by path) until `weiter` returns false; it gets the path, the bytes and the
// profile opened by the engine.
template <typename F>
void Profiledurchgehen(F weiter) {
    namespace fs = std::filesystem;
    int besucht = 0;
    for (const fs::path& ordner : Profilordner()) {
        std::error_code ec;
        if (!fs::is_directory(ordner, ec)) continue;
        std::vector<std::pair<fs::path, std::uintmax_t>> dateien;
        fs::recursive_directory_iterator it(ordner, fs::directory_options::skip_permission_denied, ec), ende;
        for (; !ec && it != ende && besucht < kSearchEntries; it.increment(ec), ++besucht) {
            if (it.depth() >= kSearchDepth) it.disable_recursion_pending();
            std::error_code ec2;
            if (it->is_regular_file(ec2)) dateien.emplace_back(it->path(), it->file_size(ec2));
        }
        std::sort(dateien.begin(), dateien.end());
        for (const auto& [pfad, groesse] : dateien) {
            std::vector<UInt8> bytes = Profildateilesen(pfad, groesse);
            if (bytes.empty()) continue;
            Engine e;
            if (!e.Oeffnen(bytes.data(), bytes.size())) continue;
            if (!weiter(pfad, bytes, e)) return;
        }
    }
}

// The first installed profile whose description equals the text; its bytes
// (empty when there is none).
std::vector<UInt8> Installiertesprofil(std::string_view beschreibung) {
    std::vector<UInt8> gefunden;
    Profiledurchgehen([&](const std::filesystem::path&, std::vector<UInt8>& bytes, const Engine& e) {
        if (!Gleichertext(MacRoman(e.Text(cmsInfoDescription)), beschreibung)) return true;
        gefunden = std::move(bytes);
        return false;
    });
    return gefunden;
}

// One name inside the profiles folder, whatever a profile calls itself: the
// path separators of both worlds (":" and "/") and control characters become
// hyphens, and a leading dot too, so the name is never "." or "..", never a
// hidden file and never reaches another folder.
std::string Einnamenteil(std::string name) {
    for (char& c : name)
        if (c == ':' || c == '/' || static_cast<unsigned char>(c) < 32 || c == 127) c = '-';
    if (!name.empty() && name[0] == '.') name[0] = '-';
    return name;
}

// A name for a profile file from its product name: at most 26 characters,
// ".icc" appended unless it already ends in a three-letter extension.
Str63 Dateinameausprodukt(const std::string& produkt) {
    std::string name = Einnamenteil(produkt.substr(0, kProductNameChars));
    if (!(name.size() > 3 && name[name.size() - 4] == '.')) name += ".icc";
    return Str63(name);
}

}  // namespace

namespace {
// Profile files are written and read under this lock: a load on another
// thread that stores the profile of its file never changes one while it is
// read.
std::mutex& Profildateisperre() {
    static std::mutex sperre;
    return sperre;
}
}  // namespace

OSErr PrvFlattenProfile(const FSSpec& profildatei, const Str255& profilname, SInt32& laenge, Ptr& daten) {
    laenge = 0;
    daten = nullptr;
    std::vector<UInt8> bytes;
    if (!profilname.empty()) bytes = Installiertesprofil(profilname.view());

    Ptr gelesen = nullptr;
    SInt32 gelesenlaenge = 0;
    const UInt8* quelle = bytes.data();
    std::size_t quelllaenge = bytes.size();
    if (bytes.empty()) {
        if (profildatei.name.empty()) return kInvalidProfileLocation;
        OSErr err = noErr;
        {
            std::lock_guard<std::mutex> sperre(Profildateisperre());
            err = PrvReadFileData(profildatei, gelesen, gelesenlaenge);
        }
        if (err == fnfErr || err == dirNFErr || err == nsvErr || err == bdNamErr) return kInvalidProfileLocation;
        if (err != noErr) return err;
        quelle = reinterpret_cast<const UInt8*>(gelesen);
        quelllaenge = std::size_t(gelesenlaenge);
    }
    std::size_t groesse = 0;
    OSErr err = Headerpruefen(quelle, quelllaenge, groesse);
    if (err == noErr) {
        daten = NewPtr(Size(groesse));
        if (daten) {
            std::memcpy(daten, quelle, groesse);
            laenge = SInt32(groesse);
        } else {
            err = memFullErr;
        }
    }
    if (gelesen) DisposePtr(gelesen);
    return err;
}

namespace {

// Writes the profile under a fresh hidden name beside `spec` and only then
// renames it to `spec`'s name: an old file of that name stays whole until
// the new one is complete, and a failed write leaves it as it was.
OSErr Profilbenebenschreiben(const FSSpec& spec, const UInt8* bytes, std::size_t groesse) {
    // A folder or a locked file of that name is not replaced.
    OSErr err = pv::io::CheckReplaceable(spec, false);
    if (err != noErr) return err;
    FSSpec temporaer;
    err = pv::io::FreeSaveName(spec, "icc", temporaer);
    if (err != noErr) return err;
    err = FSpCreate(&temporaer, kProfileCreator, kProfileFileType, smSystemScript);
    if (err != noErr) return err;
    SInt16 ref = 0;
    err = FSpOpenDF(&temporaer, fsWrPerm, &ref);
    if (err == noErr) {
        SInt32 anzahl = SInt32(groesse);
        err = FSWrite(ref, &anzahl, bytes);
        if (err == noErr && std::size_t(anzahl) != groesse) err = ioErr;
        const OSErr schliessen = FSClose(ref);
        if (err == noErr) err = schliessen;
    }
    std::string von, nach;
    if (err == noErr) err = pv::files::SpecToPath(temporaer, von);
    if (err == noErr) err = pv::files::SpecToPath(spec, nach);
    if (err == noErr) {
        if (const int fd = open(von.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            if (fsync(fd) != 0) err = pv::files::ErrnoToOSErr(errno);
            close(fd);
        }
    }
    if (err == noErr) {
        pv::files::CopyOwnership(nach, von);
        if (rename(von.c_str(), nach.c_str()) != 0) {
            err = pv::files::ErrnoToOSErr(errno);
        } else {
            // The new file's information (type and creator) goes with it.
            const std::string vonseite = pv::files::SidecarPath(von), nachseite = pv::files::SidecarPath(nach);
            if (rename(vonseite.c_str(), nachseite.c_str()) != 0) unlink(nachseite.c_str());
            return noErr;
        }
    }
    FSpDelete(&temporaer);
    return err;
}

}  // namespace

OSErr PrvSaveProfileData(const void* daten, SInt32 laenge, FSSpec& spec) {
    const auto* bytes = static_cast<const UInt8*>(daten);
    std::size_t groesse = 0;
    if (laenge <= 0) return eofErr;
    OSErr err = Headerpruefen(bytes, std::size_t(laenge), groesse);
    if (err != noErr) return err;

    if (spec.name.empty()) {
        Engine e;
        if (!e.Oeffnen(bytes, groesse)) return kEngineError;
        const std::string produkt = Produktname(e);
        spec.name = Dateinameausprodukt(produkt);
        if (produkt == "CMYK" || produkt == "sRGB") return noErr;
    } else {
        spec.name = Str63(Einnamenteil(std::string(spec.name.view())));
    }

    // The folder: the FSSpec's own folder, else the user's Profiles folder.
    SInt16 volume = spec.vRefNum;
    SInt32 ordner = spec.parID;
    if (ordner == 0 && !Getprofilesfolder(volume, ordner)) return dirNFErr;
    FSSpec ziel;
    err = FSMakeFSSpec(volume, ordner, spec.name, &ziel);
    if (err != noErr && err != fnfErr) return err;
    spec = ziel;

    std::lock_guard<std::mutex> sperre(Profildateisperre());
    // A file that holds this profile already stays as it is.
    {
        Ptr vorhanden = nullptr;
        SInt32 vorhandenlaenge = 0;
        if (PrvReadFileData(spec, vorhanden, vorhandenlaenge) == noErr && vorhanden) {
            const bool gleich = std::size_t(vorhandenlaenge) == groesse && std::memcmp(vorhanden, bytes, groesse) == 0;
            DisposePtr(vorhanden);
            if (gleich) return noErr;
        }
    }
    return Profilbenebenschreiben(spec, bytes, groesse);
}

// ---- Profile references

namespace {
std::string Beschreibung(const std::vector<UInt8>& bytes) {
    Engine e;
    if (!e.Oeffnen(bytes.data(), bytes.size())) return {};
    return MacRoman(e.Text(cmsInfoDescription));
}
}  // namespace

OSErr PrvOpenProfileSpec(const FSSpec& spec, PrvProfileRef& profile) {
    profile = nullptr;
    Ptr gelesen = nullptr;
    SInt32 laenge = 0;
    OSErr err = PrvReadFileData(spec, gelesen, laenge);
    if (err == fnfErr || err == dirNFErr || err == nsvErr || err == bdNamErr) err = kInvalidProfileLocation;
    std::size_t groesse = 0;
    if (err == noErr) err = Headerpruefen(reinterpret_cast<const UInt8*>(gelesen), std::size_t(laenge), groesse);
    if (err == noErr) {
        const auto* p = reinterpret_cast<const UInt8*>(gelesen);
        profile = new (std::nothrow) PrvProfile{std::vector<UInt8>(p, p + groesse)};
        if (!profile) err = memFullErr;
    }
    if (gelesen) DisposePtr(gelesen);
    return err;
}

SInt32 PrvFindProfileRefByName(PrvProfileRef& profile, const Str255& description) {
    profile = nullptr;
    std::vector<UInt8> bytes = Installiertesprofil(description.view());
    if (bytes.empty()) return -1;
    profile = new (std::nothrow) PrvProfile{std::move(bytes)};
    return profile ? 0 : memFullErr;
}

SInt32 PrvFindProfileByName(const Str255& name, FSSpec& spec) {
    std::string gefunden;
    Profiledurchgehen([&](const std::filesystem::path& pfad, std::vector<UInt8>&, const Engine& e) {
        if (Gleichertext(MacRoman(e.Text(cmsInfoDescription)), name.view())) gefunden = pfad.string();
        return true;  // the last of equal names wins
    });
    if (gefunden.empty()) return -1;
    FSSpec ergebnis;
    if (pv::files::PathToSpec(gefunden, ergebnis) != noErr) return -1;
    spec = ergebnis;
    return 0;
}

OSErr PrvGetDisplayProfile(PrvProfileRef& profile) {
    profile = nullptr;
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    if (!p) return memFullErr;
    cmsUInt32Number n = 0;
    OSErr err = memFullErr;
    if (cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
        std::vector<UInt8> bytes(n);
        if (cmsSaveProfileToMem(p, bytes.data(), &n)) {
            profile = new (std::nothrow) PrvProfile{std::move(bytes)};
            if (profile) err = noErr;
        }
    }
    cmsCloseProfile(p);
    return err;
}

SInt32 PrvGetProfileName(PrvProfileRef profile, Str255& name) {
    name.clear();
    if (!profile) return -1;
    const std::string text = Beschreibung(profile->bytes);
    if (text.empty()) return -1;
    name = Str255(text);
    return 0;
}

OSErr PrvGetDisplayProfileName(Str255& name) {
    name.clear();
    PrvProfileRef anzeige = nullptr;
    OSErr err = PrvGetDisplayProfile(anzeige);
    if (err == noErr && PrvGetProfileName(anzeige, name) != 0) err = kEngineError;
    PrvCloseProfile(anzeige);
    return err;
}

void PrvCloseProfile(PrvProfileRef& profile) {
    delete profile;
    profile = nullptr;
}

// Declared with the pixel conversions (bridges/PrvIccConversions.h); the
// product name is made here as for stored profile files.
void PrvGetProfileDataName(const void* data, SInt32 length, Str31& name) {
    const auto* bytes = static_cast<const UInt8*>(data);
    std::size_t groesse = 0;
    if (length <= 0 || Headerpruefen(bytes, std::size_t(length), groesse) != noErr) return;
    Engine e;
    if (!e.Oeffnen(bytes, groesse)) return;
    std::string produkt = Produktname(e);
    produkt = produkt.substr(0, std::min(produkt.find('\0'), std::size_t(31)));
    if (!produkt.empty()) name = Str31(produkt);
}

namespace {
constexpr OSType kMenuCreator = FourCC("PXVN");
constexpr OSType kMenuSpecTag = FourCC("fss ");
constexpr std::size_t kSpecBytes = 70;
}  // namespace

void PrvFillProfileMenus(MenuRef menuA, MenuRef menuB) {
    Profiledurchgehen([&](const std::filesystem::path& pfad, std::vector<UInt8>&, const Engine& e) {
        const cmsProfileClassSignature klasse = e.Klasse();
        MenuRef menu = nullptr;
        if (klasse == cmsSigAbstractClass || klasse == cmsSigDisplayClass || klasse == cmsSigInputClass)
            menu = menuA;
        else if (klasse == cmsSigOutputClass)
            menu = menuB;
        FSSpec spec;
        if (!menu || pv::files::PathToSpec(pfad.string(), spec) != noErr) return true;
        std::u16string name = e.Text(cmsInfoDescription);
        if (name.empty()) name = pfad.filename().u16string();
        CFStringRef text = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(name.data()),
                                                        CFIndex(name.size()));
        MenuItemIndex neu = 0;
        const OSStatus err = AppendMenuItemTextWithCFString(menu, text, 0, 0, &neu);
        if (text) CFRelease(text);
        if (err != noErr || neu == 0) return true;
        UInt8 daten[kSpecBytes] = {};
        daten[0] = UInt8(UInt16(spec.vRefNum) >> 8);
        daten[1] = UInt8(spec.vRefNum);
        for (int i = 0; i < 4; ++i) daten[2 + i] = UInt8(UInt32(spec.parID) >> (24 - 8 * i));
        const std::string_view n = spec.name.view();
        daten[6] = UInt8(n.size());
        std::copy(n.begin(), n.end(), daten + 7);
        SetMenuItemProperty(menu, neu, kMenuCreator, kMenuSpecTag, kSpecBytes, daten);
        return true;
    });
}

OSStatus PrvGetProfileMenuItemSpec(MenuRef menu, MenuItemIndex item, FSSpec& spec) {
    UInt8 daten[kSpecBytes] = {};
    UInt32 groesse = 0;
    const OSStatus err = GetMenuItemProperty(menu, item, kMenuCreator, kMenuSpecTag, kSpecBytes, &groesse, daten);
    if (err != noErr) return err;
    if (groesse != kSpecBytes || daten[6] > 63) return paramErr;
    spec = FSSpec{};
    spec.vRefNum = SInt16(UInt16(daten[0] << 8 | daten[1]));
    spec.parID = SInt32(UInt32(daten[2]) << 24 | UInt32(daten[3]) << 16 | UInt32(daten[4]) << 8 | daten[5]);
    spec.name = Str63(std::string_view(reinterpret_cast<const char*>(daten + 7), daten[6]));
    return noErr;
}
