// Plug-in discovery: the walk of the Plug-ins folders, the examination of
// each candidate, its property list, and the two plug-in lists.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <new>

#include "bridges/PrvFiles.h"
#include "foundation/Alerts.h"
#include "foundation/FSRefLibrary.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "prefs/FilterMenus.h"
#include "prefs/MatrixList.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "prefs/SupportFolders.h"

Filtereintrag** G_anffilterhdl = nullptr;
SInt32 G_filteranz = 0;
Filtereintrag** G_anfscannenhdl = nullptr;
SInt32 G_scannenanz = 0;

namespace {

constexpr OSType kPiplType = 0x5069504C;  // 'PiPL'
constexpr OSType kTextFileType = 0x54455854;  // 'TEXT'
constexpr OSType kUnknownType = 0x3F3F3F3F;   // '????'
constexpr SInt16 kPluginMaxDepth = 9;      // folders are walked from depths 0 to 10
constexpr SInt32 kPluginAliasChain = 1;    // the resolver's starting chain depth
constexpr const char* kPluginObject = "plugin.so";

OSType PluginKey(const char (&code)[5]) {
    return OSType(UInt8(code[0])) << 24 | OSType(UInt8(code[1])) << 16 | OSType(UInt8(code[2])) << 8 |
           OSType(UInt8(code[3]));
}

// The ELF identification of a shared object: class, byte order and machine.
struct PluginElfKind {
    bool ok = false;
    UInt8 klasse = 0, ordnung = 0;
    UInt16 maschine = 0, typ = 0;
};

PluginElfKind PluginElfRead(const std::string& path) {
    PluginElfKind k;
    std::ifstream in(path, std::ios::binary);
    unsigned char kopf[20] = {};
    if (!in.read(reinterpret_cast<char*>(kopf), sizeof kopf)) return k;
    if (std::memcmp(kopf, ELFMAG, SELFMAG) != 0) return k;
    k.klasse = kopf[EI_CLASS];
    k.ordnung = kopf[EI_DATA];
    const bool klein = k.ordnung == ELFDATA2LSB;
    auto wort = [&](int at) { return UInt16(klein ? kopf[at] | kopf[at + 1] << 8 : kopf[at] << 8 | kopf[at + 1]); };
    k.typ = wort(16);
    k.maschine = wort(18);
    k.ok = true;
    return k;
}

// This program's own kind (what a plug-in must match to be loaded).
const PluginElfKind& PluginOwnKind() {
    static const PluginElfKind eigen = PluginElfRead("/proc/self/exe");
    return eigen;
}

bool PluginSortsBefore(const Str63& a, const Str63& b) { return CompareString(a.data, b.data, nullptr) < 0; }

Filtereintrag** PluginNewEntry() {
    Handle h = NewHandleClear(sizeof(Filtereintrag));
    if (!h) return nullptr;
    new (*h) Filtereintrag{};
    return reinterpret_cast<Filtereintrag**>(h);
}

// Opens the candidate's resources (current afterwards); kResFileNotOpened
// when there are none or they cannot be read.
ResFileRefNum PluginOpenResources(const FSSpec& spec, SInt32 paket, const std::string& pfad) {
    if (!paket) return FSpOpenResFile(&spec, fsRdPerm);
    const std::string objekt = pfad + "/" + kPluginObject;
    if (std::ifstream(objekt).good()) return pv::res::OpenResourceFork(objekt, fsRdPerm);
    // A bundle keeps its resources in "Contents/Resources/<name>.rsrc".
    std::string stamm = pv::text::MacRomanToUtf8(spec.name.view());
    if (const std::size_t punkt = stamm.rfind('.'); punkt != std::string::npos && punkt > 0) stamm.resize(punkt);
    return pv::res::OpenResourceFile(pfad + "/Contents/Resources/" + stamm + ".rsrc", fsRdPerm);
}

}  // namespace

namespace pv::plugins {

void ReadPipl(std::span<const UInt8> pipl, Filtereintrag& e) {
    e.PowerPCcode = e.MachOcode = e.Intelcode = 0;
    e.Name = Str255();
    e.Kategorie = Str255();
    pv::bytes::ByteReader r(pipl);
    const SInt32 version = r.s32be();
    const SInt32 anzahl = r.s32be();
    if (!r.ok() || version < 0 || anzahl <= 0) return;
    const std::size_t ende = pipl.size();
    std::size_t pos = 8;
    for (SInt32 i = 0; i < anzahl && pos < ende; ++i) {
        if (ende - pos < 16) break;
        pv::bytes::ByteReader p(pipl.subspan(pos, 16));
        p.skip(4);  // vendor
        const OSType schluessel = p.u32be();
        p.skip(4);  // id
        const SInt32 laenge = std::max<SInt32>(p.s32be(), 0);
        const std::size_t daten = pos + 16;
        // The next property starts at the data plus the length rounded up to 4.
        const std::size_t naechste = daten + ((std::size_t(laenge) + 3) & ~std::size_t(3));
        if (std::size_t(laenge) <= ende - daten) {
            const std::span<const UInt8> d = pipl.subspan(daten, std::size_t(laenge));
            // A string is bounded by its property as well as by its length byte.
            auto text = [&](Str255& ziel) {
                if (d.empty()) return;
                const std::size_t n = std::min<std::size_t>(d[0], d.size() - 1);
                ziel.assign(std::string_view(reinterpret_cast<const char*>(d.data() + 1), n));
            };
            if (schluessel == PluginKey("kind") && d.size() >= 4)
                e.Art = OSType(d[0]) << 24 | OSType(d[1]) << 16 | OSType(d[2]) << 8 | OSType(d[3]);
            else if (schluessel == PluginKey("name"))
                text(e.Name);
            else if (schluessel == PluginKey("catg"))
                text(e.Kategorie);
            else if (schluessel == PluginKey("mach"))
                e.MachOcode = 1;
            else if (schluessel == PluginKey("mi32"))
                e.Intelcode = 1;
            else if (schluessel == PluginKey("ppcb"))
                e.PowerPCcode = 1;
        }
        pos = naechste;
    }
}

bool NativeObject(const std::string& path) {
    const PluginElfKind k = PluginElfRead(path);
    const PluginElfKind& eigen = PluginOwnKind();
    return k.ok && eigen.ok && k.typ == ET_DYN && k.klasse == eigen.klasse && k.ordnung == eigen.ordnung &&
           k.maschine == eigen.maschine;
}

std::string ArchitectureLine(const Str255& fileName) {
    return "Plug-in \"" + pv::text::MacRomanToUtf8(fileName.view()) +
           "\" does not support current architecture (Intel). Please contact the plug-in manufacturer for an "
           "updated plugin or launch Pixvane under Rosetta.";
}

}  // namespace pv::plugins

void Piplauswerten(Filtereintrag** entry) {
    if (!entry || !*entry) return;
    HLock(reinterpret_cast<Handle>(entry));
    Filtereintrag& e = **entry;
    Handle pipl = Get1IndResource(kPiplType, 1);
    if (pipl && *pipl) {
        pv::plugins::ReadPipl(std::span<const UInt8>(reinterpret_cast<const UInt8*>(*pipl),
                                                     std::size_t(std::max<long>(GetHandleSize(pipl), 0))),
                              e);
    } else {
        pv::plugins::ReadPipl({}, e);
    }
    if (pipl) ReleaseResource(pipl);
    if (e.Name.empty()) e.Name = Str255(e.Dateispec.name);
    HUnlock(reinterpret_cast<Handle>(entry));
}

void Plugineinfuegen(Filtereintrag** entry, Filtereintrag**& head, SInt32& count) {
    if (!entry) return;
    ++count;
    (*entry)->Naechstes = nullptr;
    if (!head || PluginSortsBefore((*entry)->Dateispec.name, (*head)->Dateispec.name)) {
        (*entry)->Naechstes = head;
        head = entry;
        return;
    }
    Filtereintrag** vor = head;
    while ((*vor)->Naechstes && !PluginSortsBefore((*entry)->Dateispec.name, (*(*vor)->Naechstes)->Dateispec.name))
        vor = (*vor)->Naechstes;
    (*entry)->Naechstes = (*vor)->Naechstes;
    (*vor)->Naechstes = entry;
}

void Filterlistefreigeben(Filtereintrag**& head) {
    while (head) {
        Filtereintrag** naechster = (*head)->Naechstes;
        DisposeHandle(reinterpret_cast<Handle>(head));
        head = naechster;
    }
}

void Extensionsfreigeben() {
    Filterlistefreigeben(G_anfscannenhdl);
    Filterlistefreigeben(G_anffilterhdl);
    G_scannenanz = 0;
    G_filteranz = 0;
    Matrixlistefreigeben();
}

void Pluginpruefen(const FSSpec& spec, SInt32 packageFlag, const FSRef& bundleRef, OSType fileType) {
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) return;
    const bool nativ = pv::plugins::NativeObject(packageFlag ? pfad + "/" + kPluginObject : pfad);
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum datei = PluginOpenResources(spec, packageFlag, pfad);
    // A native object may come without resources; anything else needs its
    // property list.
    if (datei == kResFileNotOpened && !nativ) {
        UseResFile(vorher);
        return;
    }
    Filtereintrag** eintrag = PluginNewEntry();
    if (eintrag) {
        Filtereintrag& e = **eintrag;
        e.Dateispec = spec;
        // A native object speaks the filter interface unless its list says otherwise.
        e.Art = nativ && (fileType == 0 || fileType == kUnknownType) ? kPluginFilterKind : fileType;
        e.Paketflag = packageFlag;
        e.Paketreferenz = packageFlag ? bundleRef : FSRef();
        e.Nativ = nativ ? 1 : 0;
        if (datei != kResFileNotOpened) {
            UseResFile(datei);
            Piplauswerten(eintrag);
        } else {
            pv::plugins::ReadPipl({}, **eintrag);
            (*eintrag)->Name = Str255(spec.name);
        }
        (*eintrag)->Bildmodi = 14;
        if (!(*eintrag)->Nativ) {
            // The diagnostic log (standard error, when verbose).
            Diagnosezeileausgeben(pv::plugins::ArchitectureLine(Str255(spec.name)));
            DisposeHandle(reinterpret_cast<Handle>(eintrag));
        } else if ((*eintrag)->Art == kPluginFilterKind) {
            Plugineinfuegen(eintrag, G_anffilterhdl, G_filteranz);
        } else if ((*eintrag)->Art == kPluginAcquireKind) {
            Plugineinfuegen(eintrag, G_anfscannenhdl, G_scannenanz);
        } else {
            DisposeHandle(reinterpret_cast<Handle>(eintrag));
        }
    }
    if (datei != kResFileNotOpened) CloseResFile(datei);
    UseResFile(vorher);
}

void Pluginordnerlesen(SInt16 vRefNum, SInt32 dirID, SInt32 depth) {
    pv::support::FolderItem item;
    for (SInt16 index = 1; pv::support::ReadFolderItem(vRefNum, dirID, index, kPluginAliasChain, item) && index > 0;
         ++index) {
        FSSpec& spec = item.spec;
        const OSErr status = item.status;
        bool ordner = item.folder;
        OSType typ = item.info.fdType;
        // An item that cannot be resolved is left out; the rest of the folder
        // is still examined.
        if (status != noErr) continue;
        SInt32 paket = 0;
        FSRef referenz;
        if (ordner) {
            SInt32 anwendung = 0, istpaket = 0;
            OSType ordnertyp = 0, erzeuger = 0;
            if (PrvSpecToRef(spec.vRefNum, spec.parID, spec.name.data, &referenz) != noErr ||
                PrvGetItemTypeCreator(referenz, anwendung, istpaket, ordnertyp, erzeuger) != noErr)
                continue;
            std::string pfad;
            const bool objekt = pv::files::SpecToPath(spec, pfad) == noErr &&
                                std::ifstream(pfad + "/" + kPluginObject).good();
            if (istpaket || objekt) {
                ordner = false;
                paket = 1;
                typ = ordnertyp;
            }
        }
        if (ordner) {
            SInt32 eigen = 0;
            if (depth <= kPluginMaxDepth && PrvGetFolderDirID(spec, eigen) == noErr)
                Pluginordnerlesen(spec.vRefNum, eigen, depth + 1);
            continue;
        }
        if (spec.name.empty()) continue;
        if (typ == kTextFileType && !paket)
            Matrixdateilesen(Str255(spec.name), spec.vRefNum, spec.parID);
        else
            Pluginpruefen(spec, paket, referenz, typ);
    }
}
