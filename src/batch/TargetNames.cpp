#include "batch/TargetNames.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <unistd.h>

#include "records/BatchRecords.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/ModalDialogs.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace {

// The fixed base name of "batch auto rename": long preference string 20.
constexpr SInt16 kFesterbasisname = 20;
// Widest normalised number (a Str255 holds no more).
constexpr SInt32 kMaxindexstellen = 255;
// Names tried by the free-name search before it gives up on a folder that
// answers every name as taken.
constexpr SInt32 kMaxfreiversuche = 100000;

// Items of the overwrite question.
enum : SInt16 {
    kNichtschreiben = 1,
    kAnhalten = 2,
    kErsetzen = 3,
    kAlleersetzen = 4,
    kAlleueberspringen = 5,
    kNamensfeld = 9,
    kNamenehmen = 10,
    kFreienamen = 11,
};

HFSUniStr255 AlsUnicodename(std::u16string_view text) {
    HFSUniStr255 n;
    n.length = UInt16(std::min<std::size_t>(text.size(), 255));
    std::copy_n(text.begin(), n.length, n.unicode);
    return n;
}

bool Istziffer(unsigned char c) { return c >= '0' && c <= '9'; }

// The temporary name a target with a long name is written under before it
// is renamed: a free hidden name of this program's own in the target's
// folder, never the name of a file of the user's.
Str63 Temporaerername(const FSSpec& ziel, std::string_view endung) {
    FSSpec frei;
    if (pv::io::FreeSaveName(ziel, endung, frei) == noErr) return Str63(frei.name);
    return Str63(pv::io::SaveFileName(endung));
}

// Whether an item of that Unicode name exists in the target's folder (any
// error counts as no).
bool Unicodenamevorhanden(const FSSpec& ziel, const HFSUniStr255& name) {
    FSSpec ordner;
    FSRef ordnerref, ref;
    if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, Str255(), &ordner) != noErr) return false;
    if (FSpMakeFSRef(&ordner, &ordnerref) != noErr) return false;
    return FSMakeFSRefUnicode(&ordnerref, std::min<UInt16>(name.length, 255), name.unicode, kTextEncodingUnknown,
                              &ref) == noErr;
}

bool Zielvorhanden(const FSSpec& ziel, SInt32 unicodeflag, const HFSUniStr255& unicodename) {
    if (unicodeflag != 0) return Unicodenamevorhanden(ziel, unicodename);
    FSSpec spec;
    return FSMakeFSSpec(ziel.vRefNum, ziel.parID, Str255(ziel.name), &spec) == noErr;
}

// The name the question shows: the target's own name, whole (a long name
// stands in the FSSpec under its stand-in name), as UTF-8.
std::string AnzeigenameUtf8(const FSSpec& ziel, SInt32 unicodeflag, const HFSUniStr255& unicodename) {
    if (unicodeflag != 0) return pv::text::Utf16ToUtf8(pv::files::UniView(unicodename));
    return pv::files::RealNamesInText(ziel.name.view());
}

// Item 10: the name typed in field 9 when it is free (then the target is
// changed to it), else false after a beep.
bool Namenehmen(DialogRef dialog, const std::string& gezeigt, FSSpec& ziel, SInt32& unicodeflag,
                HFSUniStr255& unicodename) {
    Str255 getippt;
    Itemtextholen(dialog, kNamensfeld, getippt);
    if (getippt.empty()) {
        SysBeep(1);
        return false;
    }
    // The field shows the characters Mac Roman lacks as '?': where the typed
    // name keeps them, they are the shown name's own.
    const std::string utf8 = Getippternamen(gezeigt, getippt.str());
    bool romanisch = true;
    const Str255 name(pv::text::Utf8ToMacRoman(utf8, '?', &romanisch));
    if (romanisch && name.length() < 32) {
        FSSpec spec;
        // Taken, or no name a file can have (a colon, "." or ".."): refused.
        if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, name, &spec) != fnfErr) {
            SysBeep(1);
            return false;
        }
        ziel.name = name;
        unicodeflag = 0;
        return true;
    }
    const HFSUniStr255 neu = AlsUnicodename(pv::files::TextToUnicodeName(utf8));
    std::string disk;
    if (Unicodenamevorhanden(ziel, neu) || pv::files::UnicodeNameToDisk(pv::files::UniView(neu), disk) != noErr) {
        SysBeep(1);
        return false;
    }
    unicodename = neu;
    unicodeflag = 1;
    ziel.name = Temporaerername(ziel, "tmp");
    return true;
}

// The question of dialog 155; its answer as the routine's result.
bool Fragen(FSSpec& ziel, SInt32& unicodeflag, HFSUniStr255& unicodename, Boolean& stop, Mfrec* mf) {
    // The question draws the real name; the name field (Mac Roman) gets it
    // as far as Mac Roman holds it.
    const std::string anzeige = AnzeigenameUtf8(ziel, unicodeflag, unicodename);
    const Str255 name(pv::text::Utf8ToMacRoman(anzeige));
    ParamText(Str255(), Str255(), Str255(), Str255());
    ParamTextUtf8(0, anzeige);
    SInt32 position = 0;
    DialogRef dialog = Modalzeichnennoshow(kUeberschreibendialog, position);
    // Without the dialog nothing is replaced.
    if (!dialog) return false;
    ItemTextSetzen(dialog, kNamensfeld, name);
    Itemtextselektieren(dialog, kNamensfeld);
    ShowWindow(GetDialogWindow(dialog));
    bool ergebnis = false;
    bool fertig = false;
    while (!fertig) {
        SInt16 item = 0;
        Modalwartenauftastenormal(dialog, item);
        switch (item) {
            case kNichtschreiben:
                fertig = true;
                break;
            case kAnhalten:
                stop = true;
                fertig = true;
                break;
            case kErsetzen:
                ergebnis = fertig = true;
                break;
            case kAlleersetzen:
                if (mf) mf->Laufmarken[kLaufalleersetzen] = 1;
                ergebnis = fertig = true;
                break;
            case kAlleueberspringen:
                if (mf) mf->Laufmarken[kLaufalleueberspringen] = 1;
                fertig = true;
                break;
            case kNamenehmen:
                ergebnis = fertig = Namenehmen(dialog, anzeige, ziel, unicodeflag, unicodename);
                break;
            case kFreienamen:
                // Without a batch record the existing file is still kept:
                // this target alone gets a free name.
                if (mf) mf->Laufmarken[kLaufallefreiername] = 1;
                Unbenutztendateinamenbestimmen(ziel, unicodeflag, unicodename);
                ergebnis = fertig = true;
                break;
            default:
                break;
        }
    }
    ModalLoeschen(dialog, position);
    return ergebnis;
}

}  // namespace

void Zielnamebestimmen(Str255& name, SInt16 nummer) {
    Parameterrec* p = G_origingParameterPtr;
    if (!p) return;
    if (nummer >= 0) {
        if (p->Batchautorename != 0 && G_prefstrptr) name = G_prefstrptr->str[kFesterbasisname];
        if (p->Batchchangestartindex != 0) {
            if (p->Batchindexstep == 0) p->Batchindexstep = 1;
            const SInt64 wert = SInt64(p->Batchstartindex) + (SInt64(nummer) - 1) * SInt64(p->Batchindexstep);
            name.append('.');
            name.append(std::to_string(wert));
        }
    }
    if (p->Batchcheckindex != 1) return;
    const std::string s = name.str();
    std::size_t ende = s.size();
    while (ende > 0 && !Istziffer(static_cast<unsigned char>(s[ende - 1]))) --ende;
    if (ende == 0) return;
    std::size_t anfang = ende;
    while (anfang > 0 && Istziffer(static_cast<unsigned char>(s[anfang - 1]))) --anfang;
    // The run read as a number: its leading zeros go (a run of any length).
    std::string zahl = s.substr(anfang, ende - anfang);
    const std::size_t erste = zahl.find_first_not_of('0');
    zahl = erste == std::string::npos ? std::string("0") : zahl.substr(erste);
    const SInt32 stellen = std::clamp<SInt32>(p->Batchindexdigits, 0, kMaxindexstellen);
    if (SInt32(zahl.size()) < stellen) zahl.insert(0, std::size_t(stellen) - zahl.size(), '0');
    name.assign(s.substr(0, anfang) + zahl + s.substr(ende));
    if (p->Batchchangeextension != 0 && !name.empty() && Istziffer(name[name.length()])) name.append('.');
}

bool Ueberschreiben(FSSpec& ziel, SInt32& unicodeflag, HFSUniStr255& unicodename, Boolean& stop, Mfrec* mf) {
    if (mf && mf->Laufmarken[kLaufallefreiername]) {
        Unbenutztendateinamenbestimmen(ziel, unicodeflag, unicodename);
        return true;
    }
    if (G_origingParameterPtr && G_origingParameterPtr->Batchoverwrite != 0) return true;
    if (!Zielvorhanden(ziel, unicodeflag, unicodename)) return true;
    if (mf) {
        if (mf->Laufmarken[kLaufalleueberspringen]) return false;
        if (mf->Laufmarken[kLaufalleersetzen]) return true;
    }
    return Fragen(ziel, unicodeflag, unicodename, stop, mf);
}

void Unbenutztendateinamenbestimmen(FSSpec& ziel, SInt32& unicodeflag, HFSUniStr255& unicodename) {
    if (unicodeflag == 0) {
        FSSpec spec;
        if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, Str255(ziel.name), &spec) != noErr) return;
        SInt32 vorhanden = 0;
        if (PrvGetLongName(spec, unicodename, vorhanden, nullptr) != noErr || !vorhanden)
            unicodename = AlsUnicodename(pv::text::MacRomanToUtf16(ziel.name.view()));
        unicodeflag = 1;
    }
    // Base and extension of the UTF-8 form (bytes of a disk name that are no
    // UTF-8 as they are).
    Str255 basis(pv::files::UnicodeNameToText(pv::files::UniView(unicodename)));
    Str255 endung;
    Nameextensionsplitten(basis, endung);
    std::string rumpf = basis.str();
    for (SInt32 zaehler = 2; zaehler < kMaxfreiversuche && Unicodenamevorhanden(ziel, unicodename); ++zaehler) {
        std::string anhang = "_" + std::to_string(zaehler);
        if (!endung.empty()) anhang += "." + endung.str();
        // The number must not fall off the end of a long name: the base
        // gives way (whole characters) until the name fits.
        std::u16string neu;
        for (;;) {
            neu = pv::files::TextToUnicodeName(rumpf + anhang);
            if ((neu.size() <= 255 && rumpf.size() + anhang.size() <= 255) || rumpf.empty()) break;
            while (!rumpf.empty() && (static_cast<unsigned char>(rumpf.back()) & 0xC0) == 0x80) rumpf.pop_back();
            if (!rumpf.empty()) rumpf.pop_back();
        }
        unicodename = AlsUnicodename(neu);
    }
    ziel.name = Temporaerername(ziel, endung.view());
}
