// The script list of the Scripts support folders behind the Scripts menu.
#include <new>

#include "bridges/PrvFiles.h"
#include "foundation/FSRefLibrary.h"
#include "platform/memory/MacMemory.h"
#include "prefs/PluginLists.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SupportFolders.h"

Filtereintrag** G_anfscripthdl = nullptr;

namespace {

constexpr SInt32 kScriptMaxDepth = 5;
constexpr OSType kScriptCompiled = 0x6F736173;  // 'osas'
constexpr OSType kScriptText = 0x54455854;      // 'TEXT'
constexpr OSType kScriptApplication = 0x4150504C;  // 'APPL'

UInt32 g_script1 = 0, g_script2 = 0;  // the Scripts folders' dates when last read
bool g_scriptsRead = false;           // the folders were read at least once

void ScriptAppend(const Str255& name, const FSSpec& fund, const FSSpec& datei, OSType typ, Filtereintrag**& letzter) {
    Handle h = NewHandleClear(sizeof(Filtereintrag));
    if (!h) return;
    auto** eintrag = reinterpret_cast<Filtereintrag**>(h);
    new (*h) Filtereintrag{};
    (*eintrag)->Name = name;
    SInt32 da = 0;
    HFSUniStr255 lang{};
    if (PrvGetLongName(fund, lang, da, nullptr) == noErr && da) (*eintrag)->Langname = lang;
    (*eintrag)->Dateispec = datei;
    (*eintrag)->Dateityp = typ;
    (letzter ? (*letzter)->Naechstes : G_anfscripthdl) = eintrag;
    letzter = eintrag;
}

// The last entry of the list (where the walk appends).
Filtereintrag** ScriptLast() {
    Filtereintrag** e = G_anfscripthdl;
    while (e && (*e)->Naechstes) e = (*e)->Naechstes;
    return e;
}

}  // namespace

void Skriptordnerlesen(SInt16 vRefNum, SInt32 dirID, SInt32 depth) {
    if (depth > kScriptMaxDepth) return;
    Filtereintrag** letzter = ScriptLast();
    pv::support::FolderItem item;
    for (SInt16 index = 1; pv::support::ReadFolderItem(vRefNum, dirID, index, 0, item) && index > 0; ++index) {
        const FSSpec& spec = item.spec;
        const OSErr status = item.status;
        const bool ordner = item.folder;
        const FInfo& info = item.info;
        const Str63& name = item.name;
        // The item itself (an alias, not its target): its name is the one shown.
        FSSpec fund{};
        FSMakeFSSpec(vRefNum, dirID, name.data, &fund);
        OSType typ = info.fdType;
        if (status == noErr && !ordner && (info.fdFlags & kIsAlias)) {
            // An alias to a file is listed with its target's type.
            FInfo ziel{};
            if (FSpGetFInfo(&spec, &ziel) == noErr) typ = ziel.fdType;
        }
        // An item that cannot be resolved is left out, not the rest of the folder.
        if (status != noErr) continue;
        if (info.fdFlags & kIsInvisible) continue;
        FSRef referenz;
        SInt32 anwendung = 0, paket = 0;
        OSType art = 0, erzeuger = 0;
        const bool bekannt = PrvSpecToRef(spec.vRefNum, spec.parID, spec.name.data, &referenz) == noErr &&
                             PrvGetItemTypeCreator(referenz, anwendung, paket, art, erzeuger) == noErr;
        if (ordner) {
            if (bekannt && (anwendung || paket) && art == kScriptApplication) {
                ScriptAppend(Str255(name), fund, spec, kScriptApplication, letzter);
                continue;
            }
            SInt32 eigen = 0;
            if (PrvGetFolderDirID(spec, eigen) == noErr) {
                Skriptordnerlesen(spec.vRefNum, eigen, depth + 1);
                letzter = ScriptLast();
            }
            continue;
        }
        // An executable file runs as an application.
        if (typ != kScriptCompiled && typ != kScriptText && typ != kScriptApplication && bekannt && anwendung)
            typ = kScriptApplication;
        if (typ == kScriptCompiled || typ == kScriptText || typ == kScriptApplication)
            ScriptAppend(Str255(name), fund, spec, typ, letzter);
    }
}

void Scriptseinlesen() {
    g_scriptsRead = true;
    Filterlistefreigeben(G_anfscripthdl);
    for (SInt32 domain : {kSupportLocalDomain, kSupportUserDomain}) {
        FSSpec ordner{};
        if (!Supportordnerda(domain, ordner, kSupportScripts, true)) continue;
        (domain == kSupportLocalDomain ? g_script1 : g_script2) = pv::support::FolderStamp(ordner);
        Skriptordnerlesen(ordner.vRefNum, ordner.parID, 0);
    }
    Skriptmenuergaenzen(false);
}

void Scriptsvergessen() {
    Filterlistefreigeben(G_anfscripthdl);
    g_scriptsRead = false;
}

void Refreshscripts() {
    // A start that did not read them (a command-line run) reads them here.
    bool geaendert = !g_scriptsRead;
    FSSpec ordner{};
    if (Supportordnerda(kSupportLocalDomain, ordner, kSupportScripts, true) &&
        pv::support::FolderStamp(ordner) != g_script1)
        geaendert = true;
    if (Supportordnerda(kSupportUserDomain, ordner, kSupportScripts, true) &&
        pv::support::FolderStamp(ordner) != g_script2)
        geaendert = true;
    if (geaendert) Scriptseinlesen();
}

bool Scripteintragholen(SInt32 index, FSSpec& file, OSType& type) {
    Filtereintrag** e = index < 0 ? nullptr : G_anfscripthdl;
    for (SInt32 i = 0; e && i < index; ++i) e = (*e)->Naechstes;
    if (!e) return false;
    file = (*e)->Dateispec;
    type = (*e)->Dateityp;
    return true;
}
