// Renaming batch entries (see EntryRenaming.h).
#include "batch/EntryRenaming.h"

#include <string>

#include "batch/BatchFiles.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "browser/StoredPreviews.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace {

bool Umbenennengespraechig() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

// The length counts UTF-16 units, so the view takes exactly that many and needs no terminator.
std::string Umbenennenutf8(const HFSUniStr255& u) {
    return pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(u.unicode), u.length));
}

// The entry's current name as UTF-8 (its long name when it has one).
Str255 Umbenennenaltername(const Mfdateirec& r) {
    std::string n = r.Unicodeflag != 0 && r.Unicodename.length > 0 ? Umbenennenutf8(r.Unicodename)
                                                                   : pv::text::MacRomanToUtf8(r.Name.view());
    // A Str255 holds 255 bytes, so a longer name is cut, but never inside a UTF-8 character. If a
    // three-byte character fills bytes 254 to 256, k steps back from 255 to 254, its lead byte,
    // and the name keeps 254 bytes.
    if (n.size() > 255) {
        std::size_t k = 255;
        while (k > 0 && (UInt8(n[k]) & 0xC0) == 0x80) --k;
        n.resize(k);
    }
    return Str255(n);
}

// Takes at most 255 UTF-16 units, the capacity of the record; the rest of the name is dropped.
HFSUniStr255 Umbenennenunicode(const std::string& utf8) {
    HFSUniStr255 u{};
    const std::u16string t = pv::text::Utf8ToUtf16(utf8);
    u.length = UInt16(std::min<std::size_t>(t.size(), 255));
    for (UInt16 i = 0; i < u.length; ++i) u.unicode[i] = t[i];
    return u;
}

// The side file's new name: the main file's final name with the text after
// its last "." replaced by `endung`.
HFSUniStr255 Umbenennenseitenname(const HFSUniStr255& haupt, const char* endung) {
    std::string n = Umbenennenutf8(haupt);
    // Only the last "." counts: "a.b.jpg" with "xmp" gives "a.b.xmp". A name without one gets it
    // added, so "a" gives "a.xmp".
    const std::size_t punkt = n.rfind('.');
    if (punkt == std::string::npos)
        n += ".";
    else
        n.erase(punkt + 1);
    n += endung;
    return Umbenennenunicode(n);
}

// Moves the side files after the main file went to `haupt`.
void Umbenennenseitendateien(Mfdateirec& r, const HFSUniStr255& haupt) {
    // A side file that can't be renamed is at most logged; the main file keeps its new name and
    // the caller's result doesn't change.
    auto eine = [&](FSSpec spec, const char* endung) {
        const OSErr e = PrvRenameUnicode(spec, Umbenennenseitenname(haupt, endung), 0);
        if (e != noErr && Umbenennengespraechig())
            Diagnosezeileausgeben("[PV] Side file " + pv::text::MacRomanToUtf8(spec.name.view()) +
                                  " not renamed: " + std::to_string(e));
        return spec;
    };
    if (r.Thmflag) r.Seitendateispec = eine(r.Seitendateispec, "THM");
    if (r.Xmpflag) r.Xmpspec = eine(r.Xmpspec, "xmp");
}

// Sets the Finder label by the extension the file has in `spec`. It must therefore run before the
// rename if the old extension is to decide.
void Umbenennenlabel(const Parameterrec& p, const FSSpec& spec) {
    if (p.Renamelabelbyextension == 0) return;
    Str255 endung;
    if (p.Renamelabelcasesensitive != 0)
        Endungholen(Str255(spec.name), endung);
    else
        Endunguppercaseholen(Str255(spec.name), endung);
    // Without this return, a file with no extension would match an empty settings string.
    if (endung.length() == 0) return;
    const SInt32 arten[6] = {p.Renamelabelkind1, p.Renamelabelkind2, p.Renamelabelkind3,
                             p.Renamelabelkind4, p.Renamelabelkind5, p.Renamelabelkind6};
    // -1 means no match, so a configured label of 0 is still set. When two of the strings 90 to 95
    // are equal, the later one wins.
    SInt32 label = -1;
    for (int i = 0; i < 6; ++i)
        if (G_prefstrptr && endung == G_prefstrptr->str[90 + i]) label = arten[i];
    if (label >= 0) originSetFileLabel(spec, label);
}

// fnfErr counts as success because the FSSpec is filled in even when no such file exists; true
// does not prove that the file is there.
bool Umbenennenspec(const Mfdateirec& r, FSSpec& spec) {
    const OSErr e = FSMakeFSSpec(r.Vrefnum, r.Parid, Str255(r.Name), &spec);
    return e == noErr || e == fnfErr;
}

}  // namespace

// Mode 0 leaves its results in the record (Neuername, the side file flags and specs) and mode 1
// works from them, so mode 0 has to run first for each entry. `lauf` is used in mode 0 only.
bool Dokumentumbenennen(Mfdateirec* eintrag, Renamelauf& lauf, FSSpec& spec, SInt16 modus) {
    if (!eintrag || !G_origingParameterPtr) return false;
    Mfdateirec& r = *eintrag;
    const Parameterrec& p = *G_origingParameterPtr;
    const bool specda = Umbenennenspec(r, spec);
    if (modus == 0) {
        // Clearing comes before the filter below, so a filtered entry keeps an empty Neuername and
        // mode 1 does not rename it.
        r.Doppeltflag = 0;
        r.Gewuenschterunicodename = HFSUniStr255{};
        r.Umbenanntspec = FSSpec();
        r.Neuername.clear();
        r.Thmflag = r.Xmpflag = r.Andereseitendateiflag = 0;
        const bool ordner = r.Art == 1;
        // Setting 1 leaves out folders, 2 leaves out files. Entries left out never reach the
        // naming call and so do not change `lauf`.
        if ((p.Renamefilesfolders == 1 && ordner) || (p.Renamefilesfolders == 2 && !ordner)) return specda;
        Str255 neu;
        Dodokumentumbenennen(Umbenennenaltername(r), SInt32(r.Erstellungsdatum), neu, specda ? &spec : nullptr, lauf);
        if (specda && !ordner) {
            r.Thmflag = Thmvorhanden(spec, r.Seitendateispec, true) ? 1 : 0;
            if (!r.Thmflag) r.Andereseitendateiflag = Thmvorhanden(spec, r.Seitendateispec, false) ? 1 : 0;
            r.Xmpflag = Xmpvorhanden(spec, r.Xmpspec) ? 1 : 0;
        }
        r.Neuername = neu;
        return specda;
    }
    if (modus != 1) return specda;

    const Str255 alt = Umbenennenaltername(r);
    const Str255 neu = r.Neuername;
    Umbenennenlabel(p, spec);
    if (Umbenennengespraechig()) Diagnosezeileausgeben("[PV] Source: " + alt.str() + " -> Dest: " + neu.str());
    OSErr status = noErr;
    if (neu.length() > 0 && !(neu == alt)) {
        HFSUniStr255 ziel = Umbenennenunicode(neu.str());
        status = specda ? PrvRenameUnicode(spec, ziel, 0) : fnfErr;
        // The wanted name is kept in the record for Umbenennennachholen while numbered names are
        // tried: if "a.jpg" exists, "a_2.jpg", "a_3.jpg" and so on, up to "a_10000.jpg". Each try
        // starts from the wanted name, so suffixes don't pile up.
        if (status == dupFNErr) {
            r.Doppeltflag = 1;
            r.Gewuenschterunicodename = ziel;
            Str255 basis(neu), endung;
            Nameextensionsplitten(basis, endung);
            for (SInt32 n = 2; status == dupFNErr && n <= kUmbenennenversuche + 1; ++n) {
                std::string versuch = basis.str() + "_" + std::to_string(n);
                if (endung.length() > 0) versuch += "." + endung.str();
                ziel = Umbenennenunicode(versuch);
                status = PrvRenameUnicode(spec, ziel, 0);
                r.Umbenanntspec = spec;
            }
        }
        if (status == noErr) {
            r.Umbenanntspec = spec;
            // `ziel` is the name really obtained, so the side files of "a_2.jpg" become "a_2.THM"
            // and "a_2.xmp".
            Umbenennenseitendateien(r, ziel);
        }
    }
    if (Umbenennengespraechig()) Diagnosezeileausgeben("[PV] Result: " + std::to_string(status));
    // A vanished file counts as done and raises no alert. Running out of numbered names still
    // leaves dupFNErr and goes on to the alert.
    if (status == noErr || status == fnfErr) return true;
    // A file that never moved needs no second chance.
    r.Doppeltflag = 0;
    r.Gewuenschterunicodename = HFSUniStr255{};
    Systemalrtausfuehren(status, Str255(alt), 0);
    return false;
}

// Packs the separate counters into a Renamelauf and copies them back whatever the result, so the
// numbering carries on from entry to entry.
bool Dokumentumbenennen(Mfdateirec** eintrag, SInt32& jahr, SInt32& monat, SInt32& tag, SInt32& stunde,
                        SInt32& minute, SInt32& sekunde, SInt32& letzterordner, SInt32& zaehler, FSSpec& spec,
                        SInt16 modus, Str255& letztebasis) {
    if (!eintrag) return false;
    Renamelauf lauf{zaehler, jahr, monat, tag, stunde, minute, sekunde, letzterordner, letztebasis};
    const bool ok = Dokumentumbenennen(*eintrag, lauf, spec, modus);
    zaehler = lauf.Zaehler;
    jahr = lauf.Jahr;
    monat = lauf.Monat;
    tag = lauf.Tag;
    stunde = lauf.Stunde;
    minute = lauf.Minute;
    sekunde = lauf.Sekunde;
    letzterordner = lauf.Letzterordner;
    letztebasis = lauf.Letztebasis;
    return ok;
}

// Helps when the wanted name has become free since, for example because its holder was itself
// renamed later in the run. One attempt is made; on failure the record is unchanged and the file
// keeps its "_n" name.
bool Umbenennennachholen(Mfdateirec& r) {
    if (!r.Doppeltflag || r.Gewuenschterunicodename.length == 0) return false;
    FSSpec datei = r.Umbenanntspec;
    if (PrvRenameUnicode(datei, r.Gewuenschterunicodename, 0) != noErr) return false;
    r.Umbenanntspec = datei;
    Umbenennenseitendateien(r, r.Gewuenschterunicodename);
    return true;
}
