// Window titles and change marking of the image and layout windows.
#include "windows/WindowTitles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/TempCopies.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "tools/Navigator.h"
#include "records/Bildrec.h"
#include "processing/AlphaWindow.h"
#include "records/WindowRecords.h"

namespace {

// The directory ID of a volume's root folder, where the upward walk in Ordnerkette ends.
constexpr SInt32 kRootordner = 2;
// Bounds the walk, so that a chain that never reaches the root still ends.
constexpr int kMaxordnertiefe = 256;
constexpr SInt32 kPfadpuffer = 16384;

using Einheiten = std::vector<UniChar>;

// Copies the UTF-16 units out of s, which must not be null and stays the caller's to release.
Einheiten EinheitenVon(CFStringRef s) {
    Einheiten out;
    const CFIndex n = CFStringGetLength(s);
    out.resize(static_cast<std::size_t>(n));
    if (n > 0) CFStringGetCharacters(s, CFRange{0, n}, out.data());
    return out;
}

// Gives an empty vector when no string object can be made from the bytes.
Einheiten EinheitenAusRoman(std::string_view bytes) {
    Einheiten out;
    CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                            kCFStringEncodingMacRoman, false);
    if (s) {
        out = EinheitenVon(s);
        CFRelease(s);
    }
    return out;
}

// Returns a new string object that the caller must release, or null on failure.
CFStringRef StringAus(const Einheiten& units) {
    return CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size()));
}

// The length is held to 255, the size of the name's array, so a larger value cannot read past it.
CFStringRef StringAusUnicodename(const HFSUniStr255& name) {
    const CFIndex n = std::min<CFIndex>(name.length, 255);
    return CFStringCreateWithCharacters(nullptr, name.unicode, n);
}

// Takes the setting as a pointer to member; without a parameter record every setting counts as
// off.
bool Einstellung(SInt32 Parameterrec::*feld) { return G_origingParameterPtr && G_origingParameterPtr->*feld != 0; }

// One folder of a path: its name as bytes (Mac Roman, else UTF-8) and as
// UTF-16 units.
struct Ordnername {
    std::string bytes;
    Einheiten units;
};

std::string BytesAus(const Einheiten& units) {
    CFStringRef s = StringAus(units);
    Str255 bytes;
    if (s) {
        PrvCFStringToPString(s, bytes, kCFStringEncodingMacRoman);
        CFRelease(s);
    }
    return bytes.str();
}

// The folders from the volume down to the file's folder, by their file
// system names, found by walking up from the file (or, when it is not
// there, from its folder). Empty when the walk does not reach the volume.
std::vector<Ordnername> Ordnerkette(const FSSpec& spec) {
    // Asking for the file's catalog information yields its parent folder, which is where the walk
    // starts.
    FSRef ref;
    bool ok = false;
    FSRef datei;
    if (FSpMakeFSRef(&spec, &datei) == noErr &&
        FSGetCatalogInfo(&datei, kFSCatInfoNone, nullptr, nullptr, nullptr, &ref) == noErr)
        ok = true;
    if (!ok) {
        // The file could not be resolved. An empty name together with the folder's ID names the
        // folder itself, so the walk can still start there.
        FSSpec ordnerspec;
        ok = FSMakeFSSpec(spec.vRefNum, spec.parID, Str255(), &ordnerspec) == noErr &&
             FSpMakeFSRef(&ordnerspec, &ref) == noErr;
    }
    std::vector<Ordnername> kette;
    for (int tiefe = 0; ok && tiefe < kMaxordnertiefe; ++tiefe) {
        FSCatalogInfo info;
        HFSUniStr255 name;
        FSRef eltern;
        // One call gives the folder's ID, its name and its parent; the parent becomes the next
        // folder to look at.
        if (FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, &name, nullptr, &eltern) != noErr) break;
        if (SInt32(info.nodeID) == kRootordner) {
            // The volume under its own name.
            Str255 volume;
            SInt32 parent = 0;
            if (Getdirname(kRootordner, spec.vRefNum, volume, parent) != noErr) break;
            kette.push_back({volume.str(), EinheitenAusRoman(volume.view())});
            // The chain was collected from the inside out and is turned round here: for a file in
            // folder B inside A on volume V it holds B, A, V and is returned as V, A, B.
            return {kette.rbegin(), kette.rend()};
        }
        Einheiten units(name.unicode, name.unicode + std::min<int>(name.length, 255));
        std::string bytes = BytesAus(units);
        kette.push_back({std::move(bytes), std::move(units)});
        ref = eltern;
    }
    // A chain that broke off is dropped whole, so that Pfadstrholen never builds a path with its
    // upper part missing.
    return {};
}

// Writes the title into the window (the Unicode title when there is one)
// and sets its modified mark.
void Titelschreiben(WindowRef window, const Str255& title, CFStringRef unicodeTitle, bool modified) {
    if (unicodeTitle)
        SetWindowTitleWithCFString(window, unicodeTitle);
    else
        SetWTitle(window, title);
    SetWindowModified(window, modified);
}

void Ganzinvalidieren(WindowRef window) {
    if (!IsValidWindowPtr(window)) return;
    Rect r{};
    GetWindowPortBounds(window, &r);
    InvalWindowRect(window, &r);
}

}  // namespace

// An alpha-channel view gets item 11 whatever its mode. Otherwise mode 3 gives item 3, or item 8
// when the image has an alpha channel.
SInt16 Titelsuffixindex(const Bildrec* bild) {
    if (!bild) return 0;
    if (bild->Zugehoerigesbild) return kTitelsuffixalphaansicht;
    const auto modus = SInt16(bild->Farbmodus & 0xFFFF);  // only the low half word counts
    return bild->Alphagworld ? SInt16(modus + 5) : modus;
}

// Builds the file name first and then puts the folders in front of it, in bytes and in Unicode
// side by side. unicodeText stays null unless name and Unicode are both asked for and a long name
// is found; otherwise the caller must release it.
void Pfadstrholen(FSSpec spec, bool hasFile, Str255& text, bool withName, bool unicode, CFStringRef& unicodeText) {
    unicodeText = nullptr;
    std::string puffer;
    Einheiten unicodeName;
    bool mitUnicode = false;
    if (withName) {
        Str255 name(spec.name);
        if (unicode) {
            HFSUniStr255 lang;
            SInt32 vorhanden = 0;
            Str255 langbytes;
            if (PrvGetLongName(spec, lang, vorhanden, langbytes) == noErr && vorhanden) {
                // The long name's bytes replace the FSSpec's name only when there are any.
                if (!langbytes.empty()) name = langbytes;
                unicodeName.assign(lang.unicode, lang.unicode + std::min<int>(lang.length, 255));
                mitUnicode = true;
            }
        }
        puffer = name.str();
    }
    if (hasFile) {
        // The folders by their full names; the catalog's short folder names
        // (Getfullpath) only when the chain cannot be walked.
        const std::vector<Ordnername> kette = Ordnerkette(spec);
        std::string prefix = "Volumes/";
        Einheiten unicodePrefix = EinheitenAusRoman(prefix);
        // Each folder brings its own slash, so the file name can follow directly: volume V, folder
        // A and file b give "Volumes/V/A/b".
        if (!kette.empty()) {
            for (const Ordnername& o : kette) {
                prefix += o.bytes + "/";
                unicodePrefix.insert(unicodePrefix.end(), o.units.begin(), o.units.end());
                unicodePrefix.push_back(UniChar('/'));
            }
        } else {
            std::vector<char> b(static_cast<std::size_t>(kPfadpuffer), 0);
            SInt32 laenge = 0;
            Getfullpath(spec.vRefNum, spec.parID, b.data(), kPfadpuffer, laenge);
            // Here the prefix is replaced by what Getfullpath wrote; a negative length counts as
            // empty.
            prefix.assign(b.data(), static_cast<std::size_t>(std::max<SInt32>(laenge, 0)));
            unicodePrefix = EinheitenAusRoman(prefix);
        }
        puffer = prefix + puffer;
        if (mitUnicode) unicodeName.insert(unicodeName.begin(), unicodePrefix.begin(), unicodePrefix.end());
    }
    if (mitUnicode) unicodeText = StringAus(unicodeName);
    // Only the byte path is cut at 255 bytes, and it loses its end; the Unicode path keeps its
    // full length.
    text.assign(std::string_view(puffer).substr(0, 255));
}

std::string Bildanzeigename(const Bildrec* b) {
    if (!b) return {};
    // The flag alone is not enough: an empty Unicode name falls through to the names behind the
    // FSSpec.
    if (b->Unicodenamevorhanden != 0 && b->Unicodename.length > 0)
        return pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(b->Unicodename.unicode),
                                                         std::min<std::size_t>(b->Unicodename.length, 255)));
    std::string echt;
    if (pv::files::StandInDiskName(b->Dateispec.name.view(), echt)) return echt;
    return pv::text::MacRomanToUtf8(b->Dateispec.name.view());
}

// Picks the name in bytes and, where possible, in Unicode, then adds the suffix to both.
// unicodeTitle is overwritten without a release, so it must not hold a string the caller still
// owns. spec and hasFile are copies, so redirecting them to the related image stays local.
void Fenstertitelbestimmen(FSSpec spec, bool hasFile, Str255& title, const Bildrec* bild, CFStringRef& unicodeTitle) {
    unicodeTitle = nullptr;
    title.clear();
    if (bild && bild->Zugehoerigesbild) {
        // An alpha-channel view is titled after its image.
        spec = bild->Zugehoerigesbild->Dateispec;
        hasFile = bild->Zugehoerigesbild->Dateivorhanden;
    }
    bool mitDatei = hasFile;
    if (!mitDatei) {
        // The caller's flag may say there is no file; if one is found under spec, it is titled
        // like any other file.
        FInfo info;
        if (FSpGetFInfo(&spec, &info) == noErr) {
            mitDatei = true;
        } else if (!bild) {
            title = spec.name;
            return;
        } else if (const Bildrec* namensbild = bild->Zugehoerigesbild ? bild->Zugehoerigesbild : bild;
                   namensbild->Unicodenamevorhanden != 0) {
            // An alpha-channel view of an image known by a Unicode name
            // takes that name, as it takes the image's file.
            unicodeTitle = StringAusUnicodename(namensbild->Unicodename);
            // The byte title comes from the Unicode name when that converts to something
            // non-empty, else from the FSSpec. The Unicode title is kept either way.
            if (!unicodeTitle || !PrvCFStringToPString(unicodeTitle, title, kCFStringEncodingMacRoman) || title.empty())
                title = spec.name;
        } else {
            title = spec.name;
        }
    }
    if (mitDatei) {
        if (Einstellung(&Parameterrec::Displayshowpath)) {
            Pfadstrholen(spec, true, title, true, true, unicodeTitle);
        } else {
            // Stands as the title unless the long name below converts to non-empty bytes.
            title = spec.name;
            HFSUniStr255 lang;
            SInt32 vorhanden = 0;
            if (PrvGetLongName(spec, lang, vorhanden, nullptr) == noErr && vorhanden && lang.length > 0) {
                unicodeTitle = StringAusUnicodename(lang);
                Str255 bytes;
                if (unicodeTitle && PrvCFStringToPString(unicodeTitle, bytes, kCFStringEncodingMacRoman) &&
                    !bytes.empty())
                    title = bytes;
            }
        }
    }
    if (!bild) return;

    Str255 suffix;
    // The index is taken from bild itself, not from its related image, so a view carries the
    // image's name with the view's own suffix.
    PVGetIndString(suffix, kTitelsuffixliste, Titelsuffixindex(bild));
    title.append(suffix.view());  // cut at 255 bytes
    if (unicodeTitle) {
        Einheiten units = EinheitenVon(unicodeTitle);
        const Einheiten anhang = EinheitenAusRoman(suffix.view());
        units.insert(units.end(), anhang.begin(), anhang.end());
        CFStringRef mitSuffix = StringAus(units);
        // The old string is released only once the new one exists; if that fails, the Unicode
        // title remains without its suffix.
        if (mitSuffix) {
            CFRelease(unicodeTitle);
            unicodeTitle = mitSuffix;
        }
    }
}

// Owns the Unicode title between composing and writing it, and releases it once the window has
// been given it.
void Fensternamesetzen(FSSpec spec, bool hasFile, bool modified, WindowRef window, const Bildrec* bild) {
    if (!window) return;
    Str255 title;
    CFStringRef u = nullptr;
    Fenstertitelbestimmen(spec, hasFile, title, bild, u);
    Titelschreiben(window, title, u, modified);
    if (u) CFRelease(u);
}

void Bildgeaendert(Bildrec* bild, bool modified, bool redrawNavigator, bool redrawWindow, bool redrawInfo) {
    if (!bild) return;
    // Both flags take the new state, so passing false clears them together. This happens even for
    // an image without a window.
    bild->Bildveraendert = modified;
    bild->Framegeaendert = modified;
    // The alpha-channel view and its image stay in step whatever changed.
    if (bild->Zugehoerigesbild)
        Storebackchangesinalphachannel(bild);
    else
        Storeforwardchangesinalphachannel(bild);
    // The title is composed anew on each call, whether or not the state differs from before.
    if (bild->Bildfenster) {
        Str255 title;
        CFStringRef u = nullptr;
        Fenstertitelbestimmen(bild->Dateispec, bild->Dateivorhanden, title, bild, u);
        Titelschreiben(bild->Bildfenster, title, u, modified);
        if (u) CFRelease(u);
    }
    if (redrawNavigator) Invaldetailuebersichtfenster(bild);
    if (redrawWindow && bild->Bildfenster) Ganzinvalidieren(bild->Bildfenster);
    if (redrawInfo && bild->Bildinfofenster) Ganzinvalidieren(bild->Bildinfofenster);
}

void Layouttitelsetzen(Layoutrec* layout) {
    if (!layout || !layout->Layoutfenster) return;
    Str255 title;
    CFStringRef u = nullptr;
    // A null image means no suffix, and the title is the bare name or path.
    Fenstertitelbestimmen(layout->Layoutspec, layout->Dateivorhanden, title, nullptr, u);
    Titelschreiben(layout->Layoutfenster, title, u, layout->Geaendert);
    if (u) CFRelease(u);
}

void Aktlayoutgeaendert(Layoutrec* layout, bool changed) {
    // Leaving early on an unchanged state spares composing the title, which looks the file up on
    // disk.
    if (!layout || layout->Geaendert == changed) return;
    // Must be set before the call below, which reads the modified mark from the record.
    layout->Geaendert = changed;
    Layouttitelsetzen(layout);
}

bool Fensteraktiv(WindowRef window) { return Prvwindowhilited(window); }

void Formatueberpruefen() {}

void Fensterutilities_init() {
    // Set before the two initialisers run, so later calls return at once.
    static bool initialisiert = false;
    if (initialisiert) return;
    initialisiert = true;
    Prvfile_init();
    Io_init();
}

namespace pv::windows {

void Zoomeingabeentfernen(Bildrec* bild) {
    if (!bild || !bild->Zoomeingabe) return;
    if (IsValidWindowPtr(bild->Bildfenster)) {
        SetPortWindowPort(bild->Bildfenster);
        // The rectangle is read before TEDispose, after which the handle is no longer valid.
        const Rect sicht = (*bild->Zoomeingabe)->viewRect;
        InvalWindowRect(bild->Bildfenster, &sicht);
    }
    // The field is disposed even when the window is no longer valid. Clearing the pointer makes a
    // second call do nothing.
    TEDispose(bild->Zoomeingabe);
    bild->Zoomeingabe = nullptr;
}

}  // namespace pv::windows
